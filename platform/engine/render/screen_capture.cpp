/*
 * Reads rendered pixels back into a texture and writes them out as PNG files. Both captures draw
 * first, then switch the active target that ReadPixels reads from, and put the previous one back
 * afterwards. The file captures end in WritePng, which does the encoding, the writing and the
 * error reporting.
 */
#include "platform/engine/render/screen_capture.h"

#include "platform/engine/atomic_file.h"
#include "platform/engine/debug.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/device.h"
#include "platform/engine/render/renderer.h"

namespace engine {
namespace {

// Reads the whole active target.
Texture2D ReadActive(int width, int height) {
    Texture2D texture = Texture2D::Blank(width, height);
    texture.ReadPixels({0, 0, width, height}, 0, 0);
    return texture;
}

// An empty `reason` means that all went well so far; each step runs only then, so the first
// failure is the one reported. An empty texture counts as a renderer that is not started. `error`
// is overwritten on success too, with an empty string.
bool WritePng(const Texture2D& texture, const std::filesystem::path& file, std::string* error) {
    std::string reason;
    if (!texture) reason = "the renderer is not started";
    std::vector<std::uint8_t> png;
    if (reason.empty()) {
        png =
            EncodePng({texture.Width(), texture.Height(),
                       std::vector<std::uint8_t>(texture.Pixels().begin(), texture.Pixels().end())},
                      reason);
    }
    if (reason.empty()) {
        if (auto failed = WriteFileAtomically(file, png)) reason = *failed;
    }
    if (error) *error = reason;
    if (!reason.empty()) Debug::LogError("ScreenCapture: " + file.string() + ": " + reason);
    return reason.empty();
}

}  // namespace

Texture2D ScreenCapture::CaptureScreenshotAsTexture() {
    auto* device = render_detail::Device::Get();
    if (!device) return {};
    Renderer::RenderScreen();
    const RenderTexture previous = RenderTexture::Active();
    // The empty handle selects the screen, whatever target the caller had active.
    RenderTexture::SetActive({});
    int width = 0, height = 0;
    device->ScreenSize(width, height);
    Texture2D shot = ReadActive(width, height);
    RenderTexture::SetActive(previous);
    return shot;
}

bool ScreenCapture::CaptureScreenshot(const std::filesystem::path& file, std::string* error) {
    return WritePng(CaptureScreenshotAsTexture(), file, error);
}

bool ScreenCapture::CaptureCamera(Camera& camera, int width, int height,
                                  const std::filesystem::path& file, std::string* error) {
    // Leaves before the camera is touched; the empty texture makes WritePng log and return the
    // reason.
    if (!Renderer::IsStarted()) return WritePng({}, file, error);
    const RenderTexture target = RenderTexture::GetTemporary({width, height, false, 24});
    const RenderTexture previousTarget = camera.TargetTexture();
    // The camera is redirected for this one render only. Its own target comes back straight after,
    // so later frames draw where they did before.
    camera.SetTargetTexture(target);
    camera.Render();
    camera.SetTargetTexture(previousTarget);
    const RenderTexture previous = RenderTexture::Active();
    RenderTexture::SetActive(target);
    Texture2D shot = target ? ReadActive(width, height) : Texture2D{};
    RenderTexture::SetActive(previous);
    // The pixels are already copied into `shot`, so the target can go back to the pool. Captures
    // repeated at the same size then reuse one target.
    RenderTexture::ReleaseTemporary(target);
    return WritePng(shot, file, error);
}

}  // namespace engine
