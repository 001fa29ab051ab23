#include "platform/ar/ar_camera_background.h"

#include "platform/ar/ar_camera_manager.h"
#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"

namespace ar {

void ARCameraBackground::LateUpdate() {
    auto* camera = GetComponent<engine::Camera>();
    auto* feed = GetComponent<ARCameraManager>();
    if (!camera || !feed || !feed->CameraImage()) return;
    // The picture is what the screen shows already; its grain is a term of this one draw.
    _material.SetMainTexture(feed->CameraImage());
    _material.SetGrainTexture(feed->CameraGrain().texture);
    _material.SetGrainTransform(feed->CameraGrain().transform);
    camera->SetBackground(_material);
}

void ARCameraBackground::OnDisable() {
    if (auto* camera = GetComponent<engine::Camera>()) camera->SetBackground(std::nullopt);
}

}  // namespace ar
