#pragma once
// Holds the scene's AR components and switches them on and off: the camera
// side (session, input, origin, the chosen pose driver, camera feed and
// background) and plane tracking (raycasts and plane detection), with the
// session resets iOS needs. Also casts screen rays against every kind of plane.
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "platform/ar/ar_camera_background.h"
#include "platform/ar/ar_camera_manager.h"
#include "platform/ar/ar_input_manager.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_pose_driver.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/raycast_hit.h"
#include "platform/ar/tracked_pose_driver.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class ARController : public engine::Behaviour {
  public:
    // The scene's controller; null before it is created or once it is gone.
    static ARController* Instance();
    static ar::ARPlaneManager* PlaneManager();

    void SetActiveCamera(bool enable);
    void SetActivePlaneTracking(bool enable);
    // iOS keeps stale planes across a pause unless the session starts over;
    // Android does not, so it is left alone there.
    void ResetSession();
    // Everything off, back to the usual frame rate.
    void DisableAll();

    // Hits against every plane kind from the screen's middle, or none when nothing is hit.
    std::optional<std::vector<ar::ARRaycastHit>> RaycastScreenCenter();
    std::optional<std::vector<ar::ARRaycastHit>> RaycastScreenPos(glm::vec2 pos);

    // Screen design.
    void SetSessionOrigin(ar::ARSessionOrigin* origin) { _sessionOrigin = origin; }
    void SetRaycastManager(ar::ARRaycastManager* manager) { _raycastManager = manager; }
    void SetPlaneManager(ar::ARPlaneManager* manager) { _planeManager = manager; }
    void SetPoseDriver(ar::ARPoseDriver* driver) { _poseDriver = driver; }
    void SetTrackedPoseDriver(ar::TrackedPoseDriver* driver) { _trackedPoseDriver = driver; }
    void SetCameraManager(ar::ARCameraManager* manager) { _cameraManager = manager; }
    void SetCameraBackground(ar::ARCameraBackground* background) { _cameraBackground = background; }
    void SetSession(ar::ARSession* session) { _session = session; }
    void SetInputManager(ar::ARInputManager* manager) { _inputManager = manager; }
    void SetUsePosDriver(bool usePosDriver) { _usePosDriver = usePosDriver; }

  protected:
    void Awake() override;

  private:
    static engine::WeakRef<ARController> _instance;
    engine::WeakRef<ar::ARSessionOrigin> _sessionOrigin;
    engine::WeakRef<ar::ARRaycastManager> _raycastManager;
    engine::WeakRef<ar::ARPlaneManager> _planeManager;
    engine::WeakRef<ar::ARPoseDriver> _poseDriver;
    engine::WeakRef<ar::TrackedPoseDriver> _trackedPoseDriver;
    engine::WeakRef<ar::ARCameraManager> _cameraManager;
    engine::WeakRef<ar::ARCameraBackground> _cameraBackground;
    engine::WeakRef<ar::ARSession> _session;
    engine::WeakRef<ar::ARInputManager> _inputManager;
    bool _usePosDriver = true;
};

}  // namespace quillora
