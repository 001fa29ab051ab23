/*
 * Hands the manager's picture, with the crop from the shared screen projection, to the scene
 * camera as a background material, and takes it away on disable.
 */
#include "platform/ar/ar_camera_background.h"

#include "platform/ar/ar_camera_manager.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"

namespace ar {

void ARCameraBackground::LateUpdate() {
    auto* camera = GetComponent<engine::Camera>();
    auto* feed = GetComponent<ARCameraManager>();
    if (!camera || !feed || !feed->CameraImage()) return;
    CameraProjection projection = SimulatedDevice::ScreenProjection();
    _material.SetMainTexture(feed->CameraImage());
    _material.SetMainTextureOffset(projection.UvMin());
    // A scale is a width, not a corner: UvMin (0.1, 0) and UvMax (0.9, 1) give (0.8, 1).
    _material.SetMainTextureScale(projection.UvMax() - projection.UvMin());
    camera->SetBackground(_material);
}

void ARCameraBackground::OnDisable() {
    if (auto* camera = GetComponent<engine::Camera>()) camera->SetBackground(std::nullopt);
}

}  // namespace ar
