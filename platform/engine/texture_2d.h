#pragma once
// An RGBA image with 8 bits a channel, rows from the top. Texture2D is a
// handle: copies share one image, and Destroy() through any of them frees the
// pixels for all, after which every copy reads as destroyed (no size, no
// pixels). Main thread only, like every engine object.
//
// The renderer uploads a texture once, at its first draw, and again (in place)
// after its pixels changed through SetPixels or ReadPixels: a video frame
// streams into one texture without reallocating it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/image_codec.h"

namespace engine {

namespace render_detail {
class GpuTexture;
struct TextureCache;
}  // namespace render_detail

struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// How a texture is sampled between texels: nearest is cheaper for the
// software rasteriser and exact when a texture is drawn at its own size.
enum class FilterMode { Point, Bilinear };

class Texture2D {
  public:
    Texture2D() = default;  // no texture

    // Takes the pixels. A size that is empty, too large or does not match the
    // pixels logs an error and gives no texture.
    static Texture2D FromPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // Transparent black, for read-back and streamed frames.
    static Texture2D Blank(int width, int height);

    // True while the texture exists and is not destroyed.
    explicit operator bool() const { return _image && !_image->destroyed; }
    bool IsDestroyed() const { return _image && _image->destroyed; }

    int Width() const;
    int Height() const;
    std::span<const std::uint8_t> Pixels() const;
    // The pixels as the GPU holds them: rows from the bottom.
    std::vector<std::uint8_t> GetRawTextureData() const;

    // Replaces every pixel (rows from the top); refused with an error when the
    // size differs.
    bool SetPixels(std::span<const std::uint8_t> rgba);
    // Copies `source` of the active render target (RenderTexture::Active(),
    // the screen when none; pixels from its bottom-left) into this texture
    // with the source's lower-left corner at (destX, destY) from the bottom.
    // What falls outside either is left out with an error; nothing is written
    // out of bounds. Needs the renderer started.
    void ReadPixels(RectInt source, int destX, int destY);

    FilterMode Filter() const;
    void SetFilter(FilterMode filter);
    // Smaller copies for drawing it small (a page seen from afar): sharper and
    // cheaper to sample, remade at every upload, so not for streamed frames.
    bool Mipmaps() const;
    void SetMipmaps(bool mipmaps);
    // Bumped at every change of the pixels; the renderer re-uploads on a change.
    std::uint64_t Revision() const;

    // JPEG bytes at `quality` 0 to 100; no bytes (and the reason in `error`
    // when given) for a missing or destroyed texture.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75, std::string* error = nullptr) const;

    void Destroy();

    // The same texture, not equal pixels.
    friend bool operator==(const Texture2D& a, const Texture2D& b) { return a._image == b._image; }

  private:
    friend struct render_detail::TextureCache;
    struct Shared {
        PixelImage image;
        bool destroyed = false;
        std::uint64_t revision = 0;
        FilterMode filter = FilterMode::Bilinear;
        bool mipmaps = false;
        std::shared_ptr<render_detail::GpuTexture> gpu;  // made at the first draw
    };
    std::shared_ptr<Shared> _image;
};

}  // namespace engine
