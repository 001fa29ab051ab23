#pragma once
// An RGBA image with 8 bits a channel, rows from the top. Texture2D is a
// handle: copies share one image, and Destroy() through any of them frees the
// pixels for all, after which every copy reads as destroyed (no size, no
// pixels). Main thread only, like every engine object.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/image_codec.h"

namespace engine {

class Texture2D {
  public:
    Texture2D() = default;  // no texture

    // Takes the pixels. A size that is empty, too large or does not match the
    // pixels logs an error and gives no texture.
    static Texture2D FromPixels(int width, int height, std::vector<std::uint8_t> rgba);

    // True while the texture exists and is not destroyed.
    explicit operator bool() const { return _image && !_image->destroyed; }
    bool IsDestroyed() const { return _image && _image->destroyed; }

    int Width() const;
    int Height() const;
    std::span<const std::uint8_t> Pixels() const;

    // JPEG bytes at `quality` 0 to 100; no bytes (and the reason in `error`
    // when given) for a missing or destroyed texture.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75, std::string* error = nullptr) const;

    // Replaces the pixels in place, for every copy of the handle (a video
    // frame lands in the texture a page already shows). The size stays: false
    // for another size or no texture. `rgba` gets the old pixels back, so the
    // caller can reuse the buffer.
    bool SwapPixels(std::vector<std::uint8_t>& rgba);
    // Rises with every change of the pixels, so whoever uploaded a copy knows
    // when to upload again.
    std::uint64_t Version() const;

    void Destroy();

    // The same texture, not equal pixels.
    friend bool operator==(const Texture2D& a, const Texture2D& b) { return a._image == b._image; }

  private:
    struct Shared {
        PixelImage image;
        bool destroyed = false;
        std::uint64_t version = 0;
    };
    std::shared_ptr<Shared> _image;
};

}  // namespace engine
