/*
 * Renders a recording's cameras once more at the end of a frame and commits the pixels to the
 * recorder. Begin prepares the pixel buffer and attaches a component to the first camera's object,
 * which calls OnFrameEnd until Dispose removes it. The pixel buffer lives for the whole recording,
 * while the render target is borrowed and returned within each recorded frame.
 */
#include "quillora/recording/camera_frame_source.h"

#include <cmath>

#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace quillora {

CameraFrameSource::CameraFrameSource(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                                     std::shared_ptr<recorder::RecordingClock> clock,
                                     const std::vector<engine::Camera*>& cameras)
    : mediaRecorder(std::move(mediaRecorder)), clock(std::move(clock)) {
    // The parameters hide the members of the same name, and the first two have been moved from, so
    // this body must reach the members through this->.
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
    // Four bytes per pixel, widened before multiplying: 720 by 1280 gives 3,686,400 bytes. The
    // zeros stay as the black border wherever the cut does not reach.
    pixelBuffer.assign(static_cast<std::size_t>(size.width) * size.height * 4, 0);
    secondRecorded = 0.0f;
    engine::Camera* first = cameras.empty() ? nullptr : cameras.front().Lock();
    // Without a first camera no work is attached, and no frame is ever committed.
    if (!first) return;
    auto* component = first->GetObject()->AddComponent<CameraInputAttachment>();
    attachment = component;
    component->Run([this] { OnFrameEnd(); });
}

// Can run twice, as when an explicit call is followed by the destructor: the first run leaves the
// reference and the buffer empty.
void CameraFrameSource::Dispose() {
    if (auto* component = attachment.Lock()) {
        component->Run(nullptr);
        engine::Destroy(component);
    }
    attachment.Reset();
    if (frameBuffer) engine::RenderTexture::ReleaseTemporary(frameBuffer);
    frameBuffer = {};
    pixelBuffer = {};
}

void CameraFrameSource::OnFrameEnd() {
    if (!_started) {
        _started = true;
        _startTime = engine::Time::CurrentTime();
    }
    // Skipped frames count too: with frameSkip 1, frames 0, 2 and 4 are recorded, and with 0 every
    // frame is.
    int taken = frameCount++;
    if (taken % (frameSkip + 1) != 0) return;

    frameBuffer = engine::RenderTexture::GetTemporary(frameDescriptor);
    // Without a target (logged by the engine) the cameras would draw on the screen.
    if (!frameBuffer) return;
    for (const auto& weak : cameras) {
        engine::Camera* camera = weak.Lock();
        if (!camera) continue;
        // The camera's own target and rectangle are put back after the render, or its normal
        // drawing would go on into the borrowed target.
        engine::RenderTexture own = camera->TargetTexture();
        const auto ownRect = camera->DrawnRect();
        camera->SetTargetTexture(frameBuffer);
        camera->SetDrawnRect(_cut.source);  // the columns or rows cut away are never drawn
        camera->Render();
        camera->SetTargetTexture(own);
        camera->SetDrawnRect(ownRect);
    }
    // Taken before the read-back, so the time that needs does not shift the frame.
    std::int64_t timestamp = clock->Timestamp();

    engine::RenderTexture previous = engine::RenderTexture::Active();
    engine::RenderTexture::SetActive(frameBuffer);
    engine::RenderTexture::ReadActive(_cut.source, pixelBuffer, mediaRecorder->GetFrameSize().width,
                                      _cut.destX, _cut.destY);
    mediaRecorder->CommitFrame(pixelBuffer, timestamp);
    engine::RenderTexture::SetActive(previous);
    engine::RenderTexture::ReleaseTemporary(frameBuffer);
    frameBuffer = {};

    secondRecorded = std::abs(_startTime - engine::Time::CurrentTime());
}

}  // namespace quillora
