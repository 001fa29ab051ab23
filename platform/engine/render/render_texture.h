#pragma once
// A GPU render target: a colour texture (8-bit RGBA, optionally sRGB) with an
// optional 24-bit depth buffer. RenderTexture is a handle: copies share one
// target, which lives while any copy does.
//
// Temporary targets come from a pool by description and go back with
// ReleaseTemporary; a released target is handed out again to the next request
// of the same description, so a per-frame Get/Release allocates once. Targets
// of the pool unused for 120 frames are freed.
//
// The active target is where read-back (Texture2D::ReadPixels) reads from;
// none means the screen. Main thread only.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/engine/texture_2d.h"

namespace engine {

namespace render_detail {
class RenderTarget;
}

struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    // Writes are converted from linear to sRGB: only for content that is linear.
    bool sRGB = false;
    // 0 or 24.
    int depthBits = 24;
    bool operator==(const RenderTextureDescriptor&) const = default;
};

class RenderTexture {
  public:
    RenderTexture() = default;  // none

    // A target of its own, outside the pool. None (with an error logged) for
    // a size the GPU cannot hold or without a started renderer.
    static RenderTexture Create(const RenderTextureDescriptor& descriptor);

    static RenderTexture GetTemporary(const RenderTextureDescriptor& descriptor);
    static void ReleaseTemporary(const RenderTexture& texture);
    // GPU targets made since the renderer started, pooled or not.
    static int AllocationCount();

    static RenderTexture Active();
    static void SetActive(const RenderTexture& texture);
    // Copies `source` of the active target into `rgba`, an image `width`
    // pixels wide stored as the GPU stores it (rows from the bottom), with
    // the source's lower-left corner at (destX, destY): no copy between, for
    // a frame handed to an encoder. What falls outside either is left out
    // with an error, as Texture2D::ReadPixels does.
    static void ReadActive(RectInt source, std::span<std::uint8_t> rgba, int width, int destX,
                           int destY);

    explicit operator bool() const { return _target != nullptr; }
    int Width() const;
    int Height() const;
    RenderTextureDescriptor Descriptor() const;

    friend bool operator==(const RenderTexture& a, const RenderTexture& b) {
        return a._target == b._target;
    }

  private:
    friend class render_detail::RenderTarget;
    explicit RenderTexture(std::shared_ptr<render_detail::RenderTarget> target)
        : _target(std::move(target)) {}
    std::shared_ptr<render_detail::RenderTarget> _target;
};

}  // namespace engine
