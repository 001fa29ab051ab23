#include "platform/ar/ar_camera_manager.h"

#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/object.h"

namespace ar {

void ARCameraManager::Update() {
    auto* origin = GetObject()->GetComponentInParent<ARSessionOrigin>();
    ARSession* session = origin ? origin->Session() : nullptr;
    if (!session) return;
    const ARSession::Frame& frame = session->CurrentFrame();
    if (!frame.tracking) return;
    frameReceived.Invoke({frame.devicePose, SimulatedDevice::ScreenProjection()});
}

}  // namespace ar
