/*
 * Turns camera views into video frames. Begin sizes the buffers and hangs OnFrameEnd on the first
 * camera's object; from then on OnFrameEnd renders, reads back and commits one frame after another
 * until Dispose. The derived class must call Begin, since the constructor only stores what it is
 * given. If the first camera is gone, Begin attaches nothing and no frame is recorded.
 */
#include "quillora/recording/camera_frame_source.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace quillora {

namespace {

// The texture's bytes as the engine stores textures (rows from the bottom),
// into a buffer made once per recording.
void CopyRawTextureData(const engine::Texture2D& texture, std::vector<std::uint8_t>& out) {
    auto pixels = texture.Pixels();
    const auto row = static_cast<std::size_t>(texture.Width()) * 4;
    const auto rows = static_cast<std::size_t>(texture.Height());
    // On a size mismatch nothing is copied and out keeps its earlier bytes.
    if (pixels.size() != out.size() || rows * row != out.size()) return;
    for (std::size_t y = 0; y < rows; ++y) {
        // Reverses the row order: with 3 rows, out row 0 is taken from row 2, row 1 from row 1 and
        // row 2 from row 0.
        std::copy_n(pixels.data() + (rows - 1 - y) * row, row, out.data() + y * row);
    }
}

}  // namespace

CameraFrameSource::CameraFrameSource(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                                     std::shared_ptr<recorder::RecordingClock> clock,
                                     const std::vector<engine::Camera*>& cameras)
    : mediaRecorder(std::move(mediaRecorder)), clock(std::move(clock)) {
    for (auto* camera : cameras) this->cameras.emplace_back(camera);
}

CameraFrameSource::~CameraFrameSource() {
    Dispose();
}

void CameraFrameSource::Begin(int renderWidth, int renderHeight, Cut cut) {
    // The engine draws in gamma space, as the screen shows it: an sRGB target
    // would encode once more and brighten the video against the screen.
    frameDescriptor = {renderWidth, renderHeight, false, 24};
    _cut = cut;
    auto size = mediaRecorder->GetFrameSize();
    // Readback and pixel buffers have the video's size, not the render's, at 4 bytes a pixel.
    readbackBuffer = engine::Texture2D::Blank(size.width, size.height);
    pixelBuffer.assign(static_cast<std::size_t>(size.width) * size.height * 4, 0);
    secondRecorded = 0.0f;
    engine::Camera* first = cameras.empty() ? nullptr : cameras.front().Lock();
    if (!first) return;
    auto* component = first->GetObject()->AddComponent<CameraInputAttachment>();
    attachment = component;
    component->Run([this] { OnFrameEnd(); });
}

void CameraFrameSource::Dispose() {
    if (auto* component = attachment.Lock()) {
        // The work captures this, so it is cleared before the buffers it uses are released.
        component->Run(nullptr);
        engine::Destroy(component);
    }
    attachment.Reset();
    if (frameBuffer) engine::RenderTexture::ReleaseTemporary(frameBuffer);
    frameBuffer = {};
    readbackBuffer.Destroy();
    pixelBuffer = {};
}

void CameraFrameSource::OnFrameEnd() {
    if (!_started) {
        _started = true;
        _startTime = engine::Time::CurrentTime();
    }
    int taken = frameCount++;
    // With frameSkip 2, the frames counted 0, 3 and 6 are captured; with 0 every frame is.
    if (taken % (frameSkip + 1) != 0) return;

    frameBuffer = engine::RenderTexture::GetTemporary(frameDescriptor);
    // Without a target (logged by the engine) the cameras would draw on the screen.
    if (!frameBuffer) return;
    for (const auto& weak : cameras) {
        engine::Camera* camera = weak.Lock();
        if (!camera) continue;
        // Each camera gets its own target back, or it would go on drawing into the released
        // buffer.
        engine::RenderTexture own = camera->TargetTexture();
        camera->SetTargetTexture(frameBuffer);
        camera->Render();
        camera->SetTargetTexture(own);
    }
    std::int64_t timestamp = clock->Timestamp();

    engine::RenderTexture previous = engine::RenderTexture::Active();
    engine::RenderTexture::SetActive(frameBuffer);
    readbackBuffer.ReadPixels(_cut.source, _cut.destX, _cut.destY);
    CopyRawTextureData(readbackBuffer, pixelBuffer);
    mediaRecorder->CommitFrame(pixelBuffer, timestamp);
    engine::RenderTexture::SetActive(previous);
    engine::RenderTexture::ReleaseTemporary(frameBuffer);
    frameBuffer = {};

    // Time since the first frame end, updated only on captured frames; RecordingController
    // compares it with the time limit.
    secondRecorded = std::abs(_startTime - engine::Time::CurrentTime());
}

}  // namespace quillora
