#pragma once
// Turns plane changes and taps into what the AR screen needs: planeAdded
// whenever a plane is added or updated, and raycastClick with the pose of a
// tap on a plane. Taps count only once a plane has been under the middle of
// the screen (the centre probe that StartTracking starts); after the first
// placement, planes that update are hidden until the next StartTracking.
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ar/raycast_pose_event.h"

namespace ar {
struct ARPlanesChangedEventArgs;
}

namespace quillora {

class TrackedPlaneController : public engine::Behaviour {
  public:
    // The scene's controller; null before it is created or once it is gone.
    static TrackedPlaneController* Instance();

    engine::Event<> planeAdded;
    RaycastPoseEvent raycastClick;

    void StartTracking();
    void StopRaycasting();
    static bool IsPointOverUIObject(glm::vec2 pos);
    void TryRaycastSimple(glm::vec2 mousePos);
    void OnPlanesChanged(const ar::ARPlanesChangedEventArgs& args);

    bool ReadForRaycast() const { return _readForRaycast; }

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    engine::Routine TryRaycastAsync();

    static engine::WeakRef<TrackedPlaneController> _instance;
    bool _readForRaycast = false;
    bool _planeEnabled = true;
    bool _planeAdded = false;
    engine::ScopedConnection _planesChanged;
};

}  // namespace quillora
