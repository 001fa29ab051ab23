#pragma once
// An AR controller on `object` holding every piece of `rig`, switched off as
// the scene starts it.
#include "platform/engine/object.h"
#include "quillora/ar/ar_controller.h"
#include "tests/support/ar/ar_rig.h"

namespace quillora {

inline ARController* AddWiredARController(engine::Object* object, testing_support::ArRig& rig) {
    auto* controller = object->AddComponent<ARController>();
    controller->SetSession(rig.session);
    controller->SetInputManager(rig.input);
    controller->SetSessionOrigin(rig.origin);
    controller->SetPlaneManager(rig.planes);
    controller->SetRaycastManager(rig.raycasts);
    controller->SetPoseDriver(rig.poseDriver);
    controller->SetTrackedPoseDriver(rig.trackedPoseDriver);
    controller->SetCameraManager(rig.cameraManager);
    controller->SetCameraBackground(rig.background);
    controller->DisableAll();
    return controller;
}

}  // namespace quillora
