#pragma once
// The AR components as a scene lays them out, on a landscape phone screen
// (1777 x 800): a session object with the device input, a session origin
// with plane detection and raycasts, and its camera with both pose drivers
// and the camera feed and background. Everything starts enabled.
#include <glm/vec3.hpp>
#include <optional>

#include "platform/ar/ar_camera_background.h"
#include "platform/ar/ar_camera_manager.h"
#include "platform/ar/ar_input_manager.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_pose_driver.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/tracked_pose_driver.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/screen.h"
#include "tests/support/test_scene.h"

namespace testing_support {

struct ArRig {
    explicit ArRig(TestScene& scene) {
        engine::Screen::SetPanel(800, 1777, 420.0f);
        engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
        engine::Object* sessionObject = scene.CreateObject("AR Session");
        session = sessionObject->AddComponent<ar::ARSession>();
        input = sessionObject->AddComponent<ar::ARInputManager>();
        engine::Object* originObject = scene.CreateObject("AR Session Origin");
        origin = originObject->AddComponent<ar::ARSessionOrigin>();
        planes = originObject->AddComponent<ar::ARPlaneManager>();
        raycasts = originObject->AddComponent<ar::ARRaycastManager>();
        engine::Object* cameraObject = originObject->CreateChild("AR Camera");
        camera = cameraObject->GetTransform();
        sceneCamera = cameraObject->AddComponent<engine::Camera>();
        sceneCamera->SetNearClipPlane(0.05f);
        origin->SetCamera(camera);
        poseDriver = cameraObject->AddComponent<ar::ARPoseDriver>();
        trackedPoseDriver = cameraObject->AddComponent<ar::TrackedPoseDriver>();
        cameraManager = cameraObject->AddComponent<ar::ARCameraManager>();
        background = cameraObject->AddComponent<ar::ARCameraBackground>();
    }

    // Where a point of the room shows on the screen in this frame.
    std::optional<glm::vec2> ScreenPointOf(glm::vec3 roomPoint) const {
        return ar::SimulatedDevice::ScreenProjection().WorldToScreenPoint(
            session->CurrentFrame().devicePose, roomPoint);
    }

    ar::ARSession* session;
    ar::ARInputManager* input;
    ar::ARSessionOrigin* origin;
    ar::ARPlaneManager* planes;
    ar::ARRaycastManager* raycasts;
    engine::Transform* camera;
    engine::Camera* sceneCamera;
    ar::ARPoseDriver* poseDriver;
    ar::TrackedPoseDriver* trackedPoseDriver;
    ar::ARCameraManager* cameraManager;
    ar::ARCameraBackground* background;
};

}  // namespace testing_support
