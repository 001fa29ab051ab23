/*
 * Turns the detector's changes into ARPlane objects. Update steps the detector with the session's
 * frame, while a session reset makes it report its removals; both results go through Apply, which
 * creates, refreshes or destroys objects and then raises one event. The planes are held by weak
 * reference, so code that walks them must expect some to be gone.
 */
#include "platform/ar/ar_plane_manager.h"

#include <algorithm>
#include <string>

#include "platform/ar/ar_plane.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/plane_grid_visualizer.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"

namespace ar {

ARPlaneManager::ARPlaneManager() : _detector(SimulatedDevice::Room()) {}

ARPlaneManager::~ARPlaneManager() = default;

void ARPlaneManager::DefaultPrefab(engine::Object* plane) {
    plane->AddComponent<PlaneGridVisualizer>();
}

std::vector<ARPlane*> ARPlaneManager::Trackables() const {
    std::vector<ARPlane*> planes;
    for (const auto& plane : _planes) {
        if (auto* alive = plane.Lock()) planes.push_back(alive);
    }
    return planes;
}

ARPlane* ARPlaneManager::GetPlane(TrackableId id) const {
    for (auto* plane : Trackables()) {
        if (plane->trackableId() == id) return plane;
    }
    return nullptr;
}

void ARPlaneManager::Awake() {
    WatchSession();
}

void ARPlaneManager::Update() {
    WatchSession();
    ARSessionOrigin* origin = Origin();
    ARSession* session = _watched.Lock();
    if (!origin || !session) return;
    const ARSession::Frame& frame = session->CurrentFrame();
    if (!frame.tracking) return;
    Apply(_detector.Step(engine::Time::UnscaledTicks(), engine::Time::UnscaledDeltaTicks(),
                         frame.devicePose, SimulatedDevice::ScreenProjection(), _settings, _mode));
}

ARSessionOrigin* ARPlaneManager::Origin() const {
    return GetComponent<ARSessionOrigin>();
}

// The session may be made after this manager; until it is, there is nothing to reset.
void ARPlaneManager::WatchSession() {
    ARSessionOrigin* origin = Origin();
    ARSession* session = origin ? origin->Session() : nullptr;
    // Runs every Update, so an already watched session must stop here; otherwise the reset handler
    // would be connected again each frame.
    if (!session || _watched.Lock() == session) return;
    _watched = session;
    _resetConnection = session->OnReset().Connect([this] { Apply(_detector.Reset()); });
}

void ARPlaneManager::Apply(const PlaneChanges& changes) {
    // An empty change set raises no event, so listeners are not woken on quiet frames.
    if (changes.Empty()) return;
    ARPlanesChangedEventArgs args;
    for (const auto& plane : changes.added) {
        if (auto* placed = Place(plane)) args.added.push_back(placed);
    }
    for (const auto& plane : changes.updated) {
        if (auto* tracked = GetPlane(plane.id)) {
            tracked->Set(plane.id, plane.horizontal, plane.geometry);
            args.updated.push_back(tracked);
        }
    }
    for (TrackableId id : changes.removed) {
        auto* tracked = GetPlane(id);
        // An id whose object has already gone is skipped, so the event can list fewer planes than
        // the detector reported.
        if (!tracked) continue;
        args.removed.push_back(tracked);
        engine::Destroy(tracked->GetObject());
    }
    // A plane destroyed just above can still be locked until the frame ends, so IsDestroyed is
    // tested as well. Pruning before the event means a listener that calls Trackables no longer
    // finds the removed planes.
    std::erase_if(_planes, [](const auto& plane) {
        auto* alive = plane.Lock();
        return !alive || alive->IsDestroyed();
    });
    planesChanged.Invoke(args);
}

ARPlane* ARPlaneManager::Place(const DetectedPlane& plane) {
    ARSessionOrigin* origin = Origin();
    if (!origin) return nullptr;
    engine::Object* object =
        origin->TrackablesParent()->CreateChild("ARPlane " + std::to_string(plane.id.value));
    auto* tracked = object->AddComponent<ARPlane>();
    // Filled in before the prefab runs, so the callback can already read the plane's id, geometry
    // and pose.
    tracked->Set(plane.id, plane.horizontal, plane.geometry);
    if (_prefab) _prefab(object);
    _planes.push_back(tracked);
    return tracked;
}

}  // namespace ar
