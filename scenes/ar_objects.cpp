/*
 * Creates the AR objects in the scene and hands their components to a single ARController through
 * its setters. The session object carries the session and its input, the origin carries planes and
 * raycasts, and its camera child carries the pose drivers and the camera feed. The switches that
 * turn AR off run last, once the controller has been given all of these parts.
 */
#include "scenes/ar_objects.h"

#include "platform/ar/ar_camera_background.h"
#include "platform/ar/ar_camera_manager.h"
#include "platform/ar/ar_input_manager.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_pose_driver.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/simulated_camera.h"
#include "platform/ar/tracked_pose_driver.h"
#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/scene.h"
#include "quillora/ar/ar_controller.h"
#include "quillora/ar/tracked_plane_controller.h"
#include "scenes/recording_objects.h"

namespace quillora::scenes {

void BuildAR(engine::Scene& scene) {
    auto* session = scene.CreateObject("AR Session");
    auto* origin = scene.CreateObject("AR Session Origin");
    auto* cameraObject = origin->CreateChild("AR Camera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // Behind the interface when AR is off: the screen's own black, not a colour of its own.
    camera->SetBackgroundColor(engine::Color::Black());
    camera->SetNearClipPlane(0.05f);
    camera->SetFarClipPlane(30.0f);
    // Draws all layers except two: each shift makes the bit of one layer, and the complement
    // clears both bits from a full mask.
    camera->SetCullingMask(~((1u << ar::SimulatedCamera::kRoomLayer) | (1u << kWatermarkLayer)));

    auto* controller = scene.CreateObject("AR")->AddComponent<ARController>();
    controller->SetSession(session->AddComponent<ar::ARSession>());
    controller->SetInputManager(session->AddComponent<ar::ARInputManager>());
    auto* rig = origin->AddComponent<ar::ARSessionOrigin>();
    rig->SetCamera(cameraObject->GetTransform());
    controller->SetSessionOrigin(rig);
    controller->SetPlaneManager(origin->AddComponent<ar::ARPlaneManager>());
    controller->SetRaycastManager(origin->AddComponent<ar::ARRaycastManager>());
    controller->SetPoseDriver(cameraObject->AddComponent<ar::ARPoseDriver>());
    controller->SetTrackedPoseDriver(cameraObject->AddComponent<ar::TrackedPoseDriver>());
    controller->SetCameraManager(cameraObject->AddComponent<ar::ARCameraManager>());
    controller->SetCameraBackground(cameraObject->AddComponent<ar::ARCameraBackground>());
    // Chooses the ARPoseDriver of the two handed over above, which is why the TrackedPoseDriver is
    // the one disabled below.
    controller->SetUsePosDriver(true);
    // Off until the AR screen asks; the unused driver stays off for good.
    controller->SetActiveCamera(false);
    controller->SetActivePlaneTracking(false);
    cameraObject->GetComponent<ar::TrackedPoseDriver>()->SetEnabled(false);

    // Sits on the controller's own "AR" object, reached through GetObject because only the
    // component pointer was kept.
    controller->GetObject()->AddComponent<TrackedPlaneController>();
}

}  // namespace quillora::scenes
