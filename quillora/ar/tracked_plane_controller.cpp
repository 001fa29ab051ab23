/*
 * StartTracking launches a coroutine that probes the screen centre until something is hit and then
 * sets _readForRaycast. From then on Update passes each pointer release that is not over the UI to
 * TryRaycastSimple, which raises raycastClick with the pose. Plane changes arrive separately
 * through the connection made in Start, and _planeEnabled decides whether updated planes are
 * shown.
 */
#include "quillora/ar/tracked_plane_controller.h"

#include <vector>

#include "platform/ar/ar_plane.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/engine/input/input.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/event_system.h"
#include "quillora/ar/ar_controller.h"

namespace quillora {
namespace {

// The release point of the primary pointer in this frame: on a phone the first touch.
std::optional<glm::vec2> PrimaryRelease() {
    // Where touch is supported, both outcomes return here, so the mouse is never consulted and
    // only a finger lifted in this frame counts.
    if (engine::Input::TouchSupported()) {
        if (engine::Input::TouchCount() == 0) return std::nullopt;
        engine::Touch touch = engine::Input::GetTouch(0);
        if (touch.phase != engine::TouchPhase::Ended) return std::nullopt;
        return touch.position;
    }
    if (!engine::Input::GetMouseButtonUp(0)) return std::nullopt;
    return engine::Input::MousePosition();
}

}  // namespace

engine::WeakRef<TrackedPlaneController> TrackedPlaneController::_instance;

TrackedPlaneController* TrackedPlaneController::Instance() {
    return _instance.Lock();
}

void TrackedPlaneController::Awake() {
    _instance = this;
}

void TrackedPlaneController::Start() {
    if (auto* planes = ARController::PlaneManager()) {
        _planesChanged = planes->planesChanged.Connect(
            [this](const ar::ARPlanesChangedEventArgs& args) { OnPlanesChanged(args); });
    }
}

void TrackedPlaneController::StartTracking() {
    // A restart closes the gate again: taps are ignored until the new probe succeeds, while
    // updated planes become visible at once.
    _readForRaycast = false;
    _planeEnabled = true;
    _planeAdded = false;
    StartCoroutine(TryRaycastAsync());
}

void TrackedPlaneController::StopRaycasting() {
    _readForRaycast = false;
}

engine::Routine TrackedPlaneController::TryRaycastAsync() {
    co_await engine::WaitForSeconds{1.0f};
    while (true) {
        auto* controller = ARController::Instance();
        // A missing controller counts as a miss, so the probe keeps trying every half second
        // instead of giving up.
        if (controller && controller->RaycastScreenCenter()) break;
        co_await engine::WaitForSeconds{0.5f};
    }
    _readForRaycast = true;
}

void TrackedPlaneController::Update() {
    if (!_readForRaycast) return;
    auto release = PrimaryRelease();
    if (release && !IsPointOverUIObject(*release)) TryRaycastSimple(*release);
}

bool TrackedPlaneController::IsPointOverUIObject(glm::vec2 pos) {
    auto* events = engine::EventSystem::Current();
    // Without an event system nothing can count as UI, and the tap goes through to the planes.
    if (!events) return false;
    if (events->IsPointerOverGameObject()) return true;
    // The pointer query above does not take a position, so a second test casts at the release
    // point itself; a single result is enough to block the tap.
    engine::PointerEventData data;
    data.position = pos;
    std::vector<engine::RaycastResult> results;
    events->RaycastAll(data, results);
    return !results.empty();
}

void TrackedPlaneController::TryRaycastSimple(glm::vec2 mousePos) {
    auto* controller = ARController::Instance();
    auto hits = controller ? controller->RaycastScreenPos(mousePos) : std::nullopt;
    // The gate is tested here as well as in Update, because this method is public and can be
    // called directly.
    if (!hits || !_readForRaycast) return;
    // The list's last hit: on one plane every kind meets the same point.
    const ar::ARRaycastHit& hit = hits->back();
    // Cleared before the event is raised, so a listener that calls StartTracking keeps the true
    // value it sets.
    _planeEnabled = false;
    raycastClick.Invoke(hit.pose);
}

void TrackedPlaneController::OnPlanesChanged(const ar::ARPlanesChangedEventArgs& args) {
    if (!args.added.empty() || !args.updated.empty()) planeAdded.Invoke();
    // Only updated planes are switched; one that was just added keeps its state until a later
    // change lists it as updated.
    for (ar::ARPlane* plane : args.updated) plane->GetObject()->SetActive(_planeEnabled);
}

}  // namespace quillora
