/*
 * Works out the render width from the screen's aspect ratio and the cut that fits it to the video.
 */
#include "quillora/recording/camera_input_v2.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/screen.h"

namespace quillora {

CameraInputv2::CameraInputv2(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                             std::shared_ptr<recorder::RecordingClock> clock,
                             const std::vector<engine::Camera*>& cameras)
    : CameraFrameSource(std::move(mediaRecorder), std::move(clock), cameras) {
    // Read through this->, since the parameter of the same name has been moved from.
    auto [w, h] = this->mediaRecorder->GetFrameSize();
    float screenWidth = static_cast<float>(engine::Screen::Width());
    float screenHeight = static_cast<float>(engine::Screen::Height());
    int renderWidth =
        static_cast<int>(std::floor(screenWidth / screenHeight * static_cast<float>(h)));
    // For a 1280x720 video, a 2000x1000 screen gives a render 1440 wide and a cut from x = 80; a
    // 1000x1000 screen gives 720, placed at x = 280.
    _deltaWidth = std::abs(renderWidth - w) / 2;
    // A screen narrower than the video: the whole render, centred.
    Cut cut = renderWidth >= w ? Cut{{_deltaWidth, 0, w, h}, 0, 0}
                               : Cut{{0, 0, renderWidth, h}, _deltaWidth, 0};
    Begin(renderWidth, h, cut);
}

}  // namespace quillora
