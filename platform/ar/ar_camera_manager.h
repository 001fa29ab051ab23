#pragma once
// The device camera's feed, on the AR camera. While enabled and tracking it
// takes one picture per frame (when a renderer runs) and raises
// frameReceived; while tracking is lost nothing comes and the last picture
// stays, as on a phone. It also gives the scene camera on its object the
// field of view the screen shows of the picture, so the scene lines up with it.
#include "platform/ar/camera_projection.h"
#include "platform/ar/pose.h"
#include "platform/ar/simulated_camera.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"

namespace ar {

struct ARCameraFrame {
    Pose devicePose;              // session space, when the picture was taken
    CameraProjection projection;  // the picture as the screen shows it
};

class ARCameraManager : public engine::Behaviour {
  public:
    engine::Event<const ARCameraFrame&> frameReceived;

    // The latest picture: the part of the camera image the screen shows, at
    // the camera's resolution (the screen's when smaller); none before the first.
    const engine::RenderTexture& CameraImage() const { return _camera.Image(); }
    // The sensor grain of the latest frame, to be drawn over the picture.
    const SimulatedCamera::Grain& CameraGrain() const { return _camera.SensorGrain(); }

  protected:
    void Update() override;
    void OnDestroy() override;

  private:
    SimulatedCamera _camera;
};

}  // namespace ar
