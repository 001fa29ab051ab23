#pragma once
// The rig that puts the session's device space into the scene: the origin's
// transform is where device space sits in the scene, its camera (a child)
// follows the device, and tracked planes are made under it.
#include "platform/ar/pose.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/transform.h"
#include "platform/engine/weak_ref.h"

namespace ar {

class ARSession;

class ARSessionOrigin : public engine::Behaviour {
  public:
    engine::Transform* Camera() const { return _camera.Lock(); }
    // A child of this object, so that it moves with device space.
    void SetCamera(engine::Transform* camera) { _camera = camera; }

    // The scene's session (found once, inactive ones included); null without one.
    ARSession* Session();
    // Where planes are made; created on first use.
    engine::Object* TrackablesParent();

    Pose SessionToScene(const Pose& pose) const;

  private:
    engine::WeakRef<engine::Transform> _camera;
    engine::WeakRef<ARSession> _session;
    engine::WeakRef<engine::Object> _trackables;
};

}  // namespace ar
