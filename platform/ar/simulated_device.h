#pragma once
// The phone that the AR session runs on: where it is in the room, whether it
// is tracking, and its camera. Its pose follows a scripted path (tests, the
// headless demo) or is set frame by frame (a window's keyboard and mouse).
// Samples are taken at the current frame's unscaled time, so every reader
// of a frame agrees. Main thread; FrameLoop::Reset starts it over.
#include "platform/ar/camera_projection.h"
#include "platform/ar/device_path.h"

namespace ar {

class SimulatedRoom;

class SimulatedDevice {
  public:
    // Follows `path` from the current frame on.
    static void SetPath(DevicePath path);
    // Holds still at `pose` (in room space) until told otherwise.
    static void SetPose(const Pose& pose);
    // While set, tracking is lost whatever the path says.
    static void SetTrackingLost(bool lost);

    static DevicePath::Sample Sample();
    static const SimulatedRoom& Room();
    static const CameraIntrinsics& Camera();
    static void SetCamera(const CameraIntrinsics& camera);
    // The device camera as the screen shows it, at the screen's current size.
    static CameraProjection ScreenProjection();

    // Standing by the table looking at it, tracking, default camera.
    static void Reset();
};

}  // namespace ar
