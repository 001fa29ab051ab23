#pragma once
// Plane detection, on the session origin's object. While enabled and the
// session tracks, it runs the detector once per frame (in Update), keeps one
// ARPlane object per plane and raises planesChanged with what was added,
// updated and removed in that frame. A session reset removes every plane at
// once (raised from inside the reset). Disabled, planes stay as they are.
#include <functional>
#include <memory>
#include <vector>

#include "platform/ar/plane_detector.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/weak_ref.h"

namespace ar {

class ARPlane;
class ARSession;
class ARSessionOrigin;

struct ARPlanesChangedEventArgs {
    std::vector<ARPlane*> added;
    std::vector<ARPlane*> updated;
    std::vector<ARPlane*> removed;  // destroyed at the end of the frame
};

class ARPlaneManager : public engine::Behaviour {
  public:
    ARPlaneManager();
    ~ARPlaneManager() override;

    engine::Event<const ARPlanesChangedEventArgs&> planesChanged;

    DetectorSettings& Settings() { return _settings; }
    PlaneDetectionMode RequestedDetectionMode() const { return _mode; }
    void SetRequestedDetectionMode(PlaneDetectionMode mode) { _mode = mode; }
    // Adds the visualisation to each new plane's object (the scene's plane
    // template); by default a PlaneGridVisualizer.
    void SetPlanePrefab(std::function<void(engine::Object* plane)> prefab) {
        _prefab = std::move(prefab);
    }

    std::vector<ARPlane*> Trackables() const;
    ARPlane* GetPlane(TrackableId id) const;
    // Session space: the surfaces known well enough for estimated hits.
    std::vector<PlaneGeometry> EstimatedSurfaces() const { return _detector.EstimatedSurfaces(); }

  protected:
    void Awake() override;
    void Update() override;

  private:
    static void DefaultPrefab(engine::Object* plane);
    ARSessionOrigin* Origin() const;
    void WatchSession();
    void Apply(const PlaneChanges& changes);
    ARPlane* Place(const DetectedPlane& plane);

    DetectorSettings _settings;
    PlaneDetectionMode _mode = PlaneDetectionMode::Both;
    std::function<void(engine::Object*)> _prefab = DefaultPrefab;
    PlaneDetector _detector;
    std::vector<engine::WeakRef<ARPlane>> _planes;
    engine::WeakRef<ARSession> _watched;
    engine::ScopedConnection _resetConnection;
};

}  // namespace ar
