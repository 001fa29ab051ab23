/*
 * Copies the device's sampled pose onto the object's local transform in each Update; when input is
 * not running or tracking is lost it writes nothing, so the last pose stays.
 */
#include "platform/ar/tracked_pose_driver.h"

#include "platform/ar/ar_input_manager.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/transform.h"

namespace ar {

bool TrackedPoseDriver::InputRunning() {
    // The manager found is remembered until it is gone; while there is none, the search repeats in
    // each Update.
    if (!_input.IsAlive()) _input = GetObject()->GetScene()->FindObjectOfType<ARInputManager>(true);
    auto* input = _input.Lock();
    return input && input->IsActiveAndEnabled();
}

void TrackedPoseDriver::Update() {
    if (!InputRunning()) return;
    auto sample = SimulatedDevice::Sample();
    if (!sample.tracking) return;
    if (_trackingType != TrackingType::PositionOnly) {
        GetTransform()->SetLocalRotation(sample.pose.rotation);
    }
    if (_trackingType != TrackingType::RotationOnly) {
        GetTransform()->SetLocalPosition(sample.pose.position);
    }
}

}  // namespace ar
