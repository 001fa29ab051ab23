/*
 * Copies the tracked device pose onto its object, using the session of an origin found through the
 * object's parents.
 */
#include "platform/ar/ar_pose_driver.h"

#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/engine/object.h"
#include "platform/engine/transform.h"

namespace ar {

void ARPoseDriver::Update() {
    auto* origin = GetObject()->GetComponentInParent<ARSessionOrigin>();
    ARSession* session = origin ? origin->Session() : nullptr;
    if (!session) return;
    const ARSession::Frame& frame = session->CurrentFrame();
    if (!frame.tracking) return;
    // Set locally because the pose is in session space; the origin above adds its place in the
    // scene.
    GetTransform()->SetLocalPosition(frame.devicePose.position);
    GetTransform()->SetLocalRotation(frame.devicePose.rotation);
}

}  // namespace ar
