#pragma once
// The device camera's feed, on the AR camera. While enabled and tracking it
// delivers one frame per engine frame; while tracking is lost no frames come
// and the last image stays, as on a phone.
#include "platform/ar/camera_projection.h"
#include "platform/ar/pose.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"

namespace ar {

struct ARCameraFrame {
    Pose devicePose;              // session space, when the image was taken
    CameraProjection projection;  // the image as the screen shows it
};

class ARCameraManager : public engine::Behaviour {
  public:
    engine::Event<const ARCameraFrame&> frameReceived;

  protected:
    void Update() override;
};

}  // namespace ar
