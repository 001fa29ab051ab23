#pragma once
// The engine's driver of an object from a tracked device: it reads the
// device's own tracking input (an enabled ARInputManager) rather than an AR
// session, and can take the rotation, the position or both. Every Update
// while the device tracks; disabled, the object stays still.
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace ar {

class ARInputManager;

class TrackedPoseDriver : public engine::Behaviour {
  public:
    enum class TrackingType { RotationAndPosition, RotationOnly, PositionOnly };

    TrackingType GetTrackingType() const { return _trackingType; }
    void SetTrackingType(TrackingType type) { _trackingType = type; }

  protected:
    void Update() override;

  private:
    bool InputRunning();

    TrackingType _trackingType = TrackingType::RotationAndPosition;
    engine::WeakRef<ARInputManager> _input;
};

}  // namespace ar
