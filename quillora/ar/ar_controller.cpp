/*
 * Passes on/off requests and screen rays to the scene's AR components. The components are held by
 * weak reference and locked at each use, so one that is unset or already gone is skipped. Callers
 * reach the controller through the static instance that Awake fills in, and must allow for null.
 * Switching plane tracking either way also resets the session.
 */
#include "quillora/ar/ar_controller.h"

#include "platform/engine/application.h"
#include "platform/engine/screen.h"

namespace quillora {
namespace {

template <typename T>
void Enable(const engine::WeakRef<T>& component, bool enable) {
    if (auto* behaviour = component.Lock()) behaviour->SetEnabled(enable);
}

}  // namespace

engine::WeakRef<ARController> ARController::_instance;

ARController* ARController::Instance() {
    return _instance.Lock();
}

ar::ARPlaneManager* ARController::PlaneManager() {
    auto* controller = Instance();
    return controller ? controller->_planeManager.Lock() : nullptr;
}

void ARController::Awake() {
    _instance = this;
}

void ARController::SetActiveCamera(bool enable) {
    Enable(_session, enable);
    Enable(_inputManager, enable);
    Enable(_sessionOrigin, enable);
    // Only the chosen driver is touched; the other keeps whatever state it has.
    if (_usePosDriver) {
        Enable(_poseDriver, enable);
    } else {
        Enable(_trackedPoseDriver, enable);
    }
    Enable(_cameraManager, enable);
    Enable(_cameraBackground, enable);
}

void ARController::SetActivePlaneTracking(bool enable) {
    Enable(_raycastManager, enable);
    Enable(_planeManager, enable);
    ResetSession();
}

void ARController::ResetSession() {
    if (engine::Application::Platform() != engine::RuntimePlatform::IPhonePlayer) return;
    if (auto* session = _session.Lock()) session->Reset();
}

void ARController::DisableAll() {
    // Comes before the session is switched off; SetActivePlaneTracking below resets it again
    // afterwards.
    ResetSession();
    SetActiveCamera(false);
    SetActivePlaneTracking(false);
    engine::Application::SetTargetFrameRate(60);
}

std::optional<std::vector<ar::ARRaycastHit>> ARController::RaycastScreenCenter() {
    return RaycastScreenPos({static_cast<float>(engine::Screen::Width()) * 0.5f,
                             static_cast<float>(engine::Screen::Height()) * 0.5f});
}

std::optional<std::vector<ar::ARRaycastHit>> ARController::RaycastScreenPos(glm::vec2 pos) {
    auto* raycasts = _raycastManager.Lock();
    std::vector<ar::ARRaycastHit> hits;
    // A missing manager and a ray that hits nothing look the same to the caller.
    if (!raycasts || !raycasts->Raycast(pos, hits, ar::RaycastKind::AllPlanes)) return std::nullopt;
    return hits;
}

}  // namespace quillora
