/*
 * Each update takes the session's current frame, reached through the origin above this object, and
 * uses one projection for the scene camera's field of view, the simulated capture and the
 * frameReceived listeners, in that order.
 */
#include "platform/ar/ar_camera_manager.h"

#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/time.h"

namespace ar {

void ARCameraManager::Update() {
    auto* origin = GetObject()->GetComponentInParent<ARSessionOrigin>();
    ARSession* session = origin ? origin->Session() : nullptr;
    if (!session) return;
    const ARSession::Frame& frame = session->CurrentFrame();
    if (!frame.tracking) return;
    CameraProjection projection = SimulatedDevice::ScreenProjection();
    if (auto* camera = GetComponent<engine::Camera>()) {
        camera->SetFieldOfView(projection.VerticalFieldOfView());
    }
    if (engine::Renderer::IsStarted()) {
        _camera.Capture(*GetObject()->GetScene(), frame.devicePose, projection,
                        engine::Time::FrameCount());
    }
    // Raised after the capture, and also without a renderer, when listeners get the pose and
    // projection but no new picture.
    frameReceived.Invoke({frame.devicePose, projection});
}

void ARCameraManager::OnDestroy() {
    _camera.DestroyRoom();
}

}  // namespace ar
