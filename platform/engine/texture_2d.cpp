/*
 * Holds an RGBA image behind a shared handle, so resizing aside, a change made through one copy
 * shows in all of them. FromPixels is where a filled handle is made, and Blank goes through it
 * too. Readers test the handle first and answer with zero or nothing when the image is missing or
 * destroyed. SetPixels writes into the existing buffer and raises a revision number, which tells a
 * reader of the handle that the pixels moved on.
 */
#include "platform/engine/texture_2d.h"

#include <algorithm>
#include <utility>

#include "platform/engine/debug.h"

namespace engine {

Texture2D Texture2D::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // The sides are tested before the product, so a negative one never reaches the cast. The cast
    // widens the whole multiplication to size_t; a 2 x 3 image needs exactly 24 bytes.
    const bool sizeFits = width > 0 && height > 0 && width <= MaxImageSide &&
                          height <= MaxImageSide &&
                          rgba.size() == static_cast<std::size_t>(width) * height * 4;
    if (!sizeFits) {
        Debug::LogError("Texture2D: " + std::to_string(rgba.size()) +
                        " bytes are no RGBA image of " + std::to_string(width) + " x " +
                        std::to_string(height));
        return {};
    }
    Texture2D texture;
    texture._image = std::make_shared<Shared>();
    texture._image->image = PixelImage{width, height, std::move(rgba)};
    return texture;
}

Texture2D Texture2D::Blank(int width, int height) {
    const bool sizeFits =
        width > 0 && height > 0 && width <= MaxImageSide && height <= MaxImageSide;
    // A bad size passes an empty buffer, so nothing is allocated for it and FromPixels logs the
    // refusal.
    return FromPixels(width, height,
                      std::vector<std::uint8_t>(sizeFits ? std::size_t(width) * height * 4 : 0));
}

int Texture2D::Width() const {
    return *this ? _image->image.width : 0;
}

int Texture2D::Height() const {
    return *this ? _image->image.height : 0;
}

// The span views the shared buffer, so it must not be used after Destroy through any copy.
std::span<const std::uint8_t> Texture2D::Pixels() const {
    if (!*this) return {};
    return _image->image.pixels;
}

std::vector<std::uint8_t> Texture2D::GetRawTextureData() const {
    if (!*this) return {};
    const auto& image = _image->image;
    const std::size_t row = std::size_t(image.width) * 4;
    std::vector<std::uint8_t> raw(image.pixels.size());
    for (int y = 0; y < image.height; ++y) {
        // Flips the row order: with height 3, output row 0 comes from image row 2.
        std::copy_n(image.pixels.begin() + std::ptrdiff_t(row * (image.height - 1 - y)), row,
                    raw.begin() + std::ptrdiff_t(row * y));
    }
    return raw;
}

bool Texture2D::SetPixels(std::span<const std::uint8_t> rgba) {
    if (!*this || rgba.size() != _image->image.pixels.size()) {
        Debug::LogError("Texture2D.SetPixels: " + std::to_string(rgba.size()) +
                        " bytes do not fit a texture of " + std::to_string(Width()) + " x " +
                        std::to_string(Height()));
        return false;
    }
    std::copy(rgba.begin(), rgba.end(), _image->image.pixels.begin());
    ++_image->revision;
    return true;
}

FilterMode Texture2D::Filter() const {
    return _image ? _image->filter : FilterMode::Bilinear;
}

void Texture2D::SetFilter(FilterMode filter) {
    if (_image) _image->filter = filter;
}

bool Texture2D::Mipmaps() const {
    return _image && _image->mipmaps;
}

void Texture2D::SetMipmaps(bool mipmaps) {
    if (_image) _image->mipmaps = mipmaps;
}

std::uint64_t Texture2D::Revision() const {
    return _image ? _image->revision : 0;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality, std::string* error) const {
    std::string reason;
    std::vector<std::uint8_t> jpeg;
    if (!_image) {
        reason = "no texture";
    } else if (_image->destroyed) {
        reason = "the texture was destroyed";
    } else {
        jpeg = EncodeJpeg(_image->image, quality, reason);
    }
    // Written on success too, so text from an earlier call does not linger.
    if (error) *error = reason;
    return jpeg;
}

void Texture2D::Destroy() {
    if (!_image || _image->destroyed) return;
    // The flag lives in the shared block, which stays while handles remain; pixels and the GPU
    // reference are let go at once.
    _image->destroyed = true;
    _image->image = {};
    _image->gpu.reset();
}

}  // namespace engine
