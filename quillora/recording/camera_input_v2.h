#pragma once
// The recording's frame source: the AR view rendered again at the video's
// height, keeping the screen's aspect ratio, and cut to the video's width
// around the middle.
#include "quillora/recording/camera_frame_source.h"

namespace quillora {

class CameraInputv2 : public CameraFrameSource {
  public:
    CameraInputv2(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                  std::shared_ptr<recorder::RecordingClock> clock,
                  const std::vector<engine::Camera*>& cameras);

    int DeltaWidth() const { return _deltaWidth; }

  private:
    int _deltaWidth = 0;
};

}  // namespace quillora
