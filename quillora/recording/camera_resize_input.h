#pragma once
// A frame source that fits the video's width and cuts the height around the
// middle instead.
#include "quillora/recording/camera_frame_source.h"

namespace quillora {

class CameraResizeInput : public CameraFrameSource {
  public:
    CameraResizeInput(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                      std::shared_ptr<recorder::RecordingClock> clock,
                      const std::vector<engine::Camera*>& cameras);

    int deltaHeight = 0;
};

}  // namespace quillora
