/*
 * Starts and stops the process's one GL device and draws frames with it. Both start methods create
 * a context and hand it to Start, which also hooks RenderWindowFrame into the frame loop. For a
 * window, that hook draws the cameras with target textures, then the screen, and presents the
 * result. RenderScreen can also be called directly: it draws the screen's cameras by depth and the
 * interface over them.
 */
#include "platform/engine/render/renderer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/device.h"
#include "platform/engine/render/interface_pass.h"

namespace engine {
namespace {

using render_detail::Device;
using render_detail::GraphicsContext;

// Stays set after Stop, so that a restart adds neither a second hook, which would draw each frame
// twice, nor a second exit handler.
FrameLoop::HookId frameHook = 0;

std::vector<Camera*> EnabledByDepth(bool toScreen) {
    std::vector<Camera*> cameras;
    for (Camera* camera : Camera::All()) {
        // `!TargetTexture()` is true for a camera without a target, so comparing it with
        // `toScreen` picks either the screen's cameras or the off-screen ones.
        if (camera->IsActiveAndEnabled() && !camera->TargetTexture() == toScreen) {
            cameras.push_back(camera);
        }
    }
    // Lower depths draw first and end up underneath. The sort is stable, so cameras of equal depth
    // keep their order in Camera::All().
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
    return cameras;
}

// A window shows a frame at every frame; headless runs draw only when asked.
void RenderWindowFrame() {
    auto* device = Device::Get();
    // The hook outlives the device, so after Stop it still runs and must find nothing to do.
    if (!device || !device->Context().IsWindow()) return;
    device->Context().PumpEvents();
    // Off-screen cameras go first, so that what the screen's cameras draw can sample this frame's
    // textures and not the last frame's.
    for (Camera* camera : EnabledByDepth(false)) camera->Render();
    Renderer::RenderScreen();
    device->Context().Present();
}

bool Start(std::unique_ptr<GraphicsContext> context, std::string& error) {
    // A null context means that its creation failed and `error` already holds the reason; the
    // short circuit keeps it from Device::Start.
    if (!context || !Device::Start(std::move(context), error)) {
        Debug::LogError("Renderer: " + error);
        return false;
    }
    if (!frameHook) {
        frameHook = FrameLoop::Instance().AddStageHook(FrameStage::Rendering, RenderWindowFrame);
        // The rasteriser's threads end with the context, before the process's
        // last checks (the leak sanitizer stops every thread to look).
        std::atexit(Renderer::Stop);
    }
    return true;
}

// Writes `out` on success too, which clears a message left there by an earlier failure.
bool Report(bool ok, const std::string& error, std::string* out) {
    if (out) *out = error;
    return ok;
}

}  // namespace

bool Renderer::StartHeadless(std::string* error) {
    if (IsStarted()) return Report(true, "", error);
    std::string reason;
    auto context = GraphicsContext::CreateHeadless(reason);
    // Report takes `reason` by reference, so it sees the text Start wrote, whichever argument is
    // evaluated first.
    return Report(Start(std::move(context), reason), reason, error);
}

bool Renderer::StartWindow(const std::string& title, int width, int height, std::string* error) {
    if (IsStarted()) return Report(true, "", error);
    std::string reason;
    auto context = GraphicsContext::CreateWindow(title, width, height, reason);
    return Report(Start(std::move(context), reason), reason, error);
}

void Renderer::Stop() {
    if (!IsStarted()) return;
    // The interface's resources go while the device is still there; after Device::Stop there is no
    // context to free them in.
    render_detail::ReleaseInterface();
    Device::Stop();
}

bool Renderer::IsStarted() {
    return Device::Get() != nullptr;
}

bool Renderer::IsWindow() {
    return IsStarted() && Device::Get()->Context().IsWindow();
}

bool Renderer::WindowOpen() {
    // Asking also pumps the window's events. Headless or stopped, the answer is false without
    // pumping.
    return IsWindow() && Device::Get()->Context().PumpEvents();
}

std::string Renderer::Description() {
    if (!IsStarted()) return "not started";
    auto text = [](GLenum name) {
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "?");
    };
    return text(GL_RENDERER) + ", " + text(GL_VERSION);
}

void Renderer::RenderScreen() {
    auto* device = Device::Get();
    if (!device) {
        Debug::LogError("Renderer.RenderScreen: the renderer is not started");
        return;
    }
    auto binding = device->BindScreen();
    const auto cameras = EnabledByDepth(true);
    // The first camera's own clear covers the screen; a second fill would cost as much.
    if (cameras.empty() || cameras.front()->ClearFlags() != CameraClearFlags::SolidColor) {
        // glClear obeys the scissor box and the depth mask. State left by an earlier draw could
        // otherwise limit the clear to a part of the screen or leave the old depth in place.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* camera : cameras) camera->Render();
    // A camera's drawing may change the binding, so the screen is bound again before the interface
    // goes on top.
    binding = device->BindScreen();
    render_detail::DrawInterface(binding);
}

void Renderer::Finish() {
    if (IsStarted()) glFinish();
}

long Renderer::DrawCalls() {
    auto* device = Device::Get();
    return device ? device->DrawCalls() : 0;
}

}  // namespace engine
