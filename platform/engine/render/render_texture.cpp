/*
 * Makes GPU render targets and reuses them through a pool that the Device keeps, next to the
 * active target and the allocation count. GetTemporary looks in the pool first and falls back on
 * Create, which checks the request and builds a new target. ReleaseTemporary marks an entry free
 * for the next equal request and drops entries that have been idle too long. Without a started
 * device the calls give empty handles or zeros, or do nothing.
 */
#include "platform/engine/render/render_texture.h"

#include "platform/engine/debug.h"
#include "platform/engine/render/device.h"
#include "platform/engine/time.h"

namespace engine {

using render_detail::Device;
using render_detail::RenderTarget;

RenderTexture RenderTexture::Create(const RenderTextureDescriptor& descriptor) {
    auto* device = Device::Get();
    if (!device) {
        Debug::LogError("RenderTexture: the renderer is not started");
        return {};
    }
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    const auto& d = descriptor;
    // A default descriptor is 0 x 0, so it is refused here as well.
    if (d.width <= 0 || d.height <= 0 || d.width > largest || d.height > largest ||
        (d.depthBits != 0 && d.depthBits != 24)) {
        Debug::LogError("RenderTexture: no target of " + std::to_string(d.width) + " x " +
                        std::to_string(d.height) + " with " + std::to_string(d.depthBits) +
                        " depth bits");
        return {};
    }
    std::string error;
    auto target = std::make_shared<RenderTarget>(descriptor, error);
    if (!error.empty()) {
        Debug::LogError("RenderTexture: " + error);
        return {};
    }
    // Counted only after the constructor left `error` empty, so failed attempts do not show in
    // AllocationCount.
    ++device->Allocations();
    return RenderTexture(std::move(target));
}

RenderTexture RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
    auto* device = Device::Get();
    if (!device) return Create(descriptor);
    for (auto& pooled : device->Pool()) {
        // The whole descriptor must match: a free 512 x 512 target with 24 depth bits does not
        // serve a request for one with 0. Nothing here clears a reused target.
        if (!pooled.inUse && pooled.target->descriptor == descriptor) {
            pooled.inUse = true;
            return RenderTexture(pooled.target);
        }
    }
    RenderTexture made = Create(descriptor);
    // The pool holds a reference of its own, so the target outlives the caller's handles. A failed
    // Create adds no entry.
    if (made) device->Pool().push_back({made._target, true, 0});
    return made;
}

void RenderTexture::ReleaseTemporary(const RenderTexture& texture) {
    auto* device = Device::Get();
    if (!device || !texture) return;
    auto& pool = device->Pool();
    for (auto& pooled : pool) {
        // A texture made directly by Create matches no entry and is left alone.
        if (pooled.target == texture._target) {
            pooled.inUse = false;
            pooled.releasedAtFrame = Time::FrameCount();
        }
    }
    // Sizes no longer asked for (a resized window) do not pile up.
    constexpr int kIdleFrames = 120;
    // Runs only when something is released. A target released at frame 100 stays through frame 220
    // and can go from frame 221 on. Erasing drops the pool's reference only; a handle still held
    // keeps the target alive.
    std::erase_if(pool, [](const Device::Pooled& p) {
        return !p.inUse && Time::FrameCount() - p.releasedAtFrame > kIdleFrames;
    });
}

int RenderTexture::AllocationCount() {
    auto* device = Device::Get();
    return device ? device->Allocations() : 0;
}

RenderTexture RenderTexture::Active() {
    auto* device = Device::Get();
    return device ? device->Active() : RenderTexture{};
}

void RenderTexture::SetActive(const RenderTexture& texture) {
    if (auto* device = Device::Get()) device->Active() = texture;
}

int RenderTexture::Width() const {
    return _target ? _target->descriptor.width : 0;
}

int RenderTexture::Height() const {
    return _target ? _target->descriptor.height : 0;
}

RenderTextureDescriptor RenderTexture::Descriptor() const {
    return _target ? _target->descriptor : RenderTextureDescriptor{};
}

}  // namespace engine
