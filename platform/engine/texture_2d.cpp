#include "platform/engine/texture_2d.h"

#include <utility>

#include "platform/engine/debug.h"

namespace engine {

Texture2D Texture2D::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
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
    texture._image = std::make_shared<Shared>(Shared{PixelImage{width, height, std::move(rgba)}});
    return texture;
}

int Texture2D::Width() const {
    return *this ? _image->image.width : 0;
}

int Texture2D::Height() const {
    return *this ? _image->image.height : 0;
}

bool Texture2D::SwapPixels(std::vector<std::uint8_t>& rgba) {
    if (!*this || rgba.size() != _image->image.pixels.size()) return false;
    _image->image.pixels.swap(rgba);
    ++_image->version;
    return true;
}

std::uint64_t Texture2D::Version() const {
    return _image ? _image->version : 0;
}

std::span<const std::uint8_t> Texture2D::Pixels() const {
    if (!*this) return {};
    return _image->image.pixels;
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
    if (error) *error = reason;
    return jpeg;
}

void Texture2D::Destroy() {
    if (!_image || _image->destroyed) return;
    _image->destroyed = true;
    _image->image = {};
}

}  // namespace engine
