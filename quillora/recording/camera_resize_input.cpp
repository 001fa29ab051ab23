/*
 * Works out the render height from the screen's aspect ratio and the cut that fits it to the
 * video.
 */
#include "quillora/recording/camera_resize_input.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/screen.h"

namespace quillora {

CameraResizeInput::CameraResizeInput(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                                     std::shared_ptr<recorder::RecordingClock> clock,
                                     const std::vector<engine::Camera*>& cameras)
    : CameraFrameSource(std::move(mediaRecorder), std::move(clock), cameras) {
    auto [w, h] = this->mediaRecorder->GetFrameSize();
    float aspect =
        static_cast<float>(engine::Screen::Width()) / static_cast<float>(engine::Screen::Height());
    int renderHeight = static_cast<int>(std::floor(static_cast<float>(w) / aspect));
    // For a 720x1280 video, a 1000x2000 screen gives a render 1440 high and a cut from y = 80; a
    // 1000x1000 screen gives 720, placed at y = 280.
    deltaHeight = std::abs(renderHeight - h) / 2;
    // A screen wider than the video: the whole render, centred.
    Cut cut = renderHeight >= h ? Cut{{0, deltaHeight, w, h}, 0, 0}
                                : Cut{{0, 0, w, renderHeight}, 0, deltaHeight};
    Begin(w, renderHeight, cut);
}

}  // namespace quillora
