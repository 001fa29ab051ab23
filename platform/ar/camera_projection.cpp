/*
 * Pinhole maths linking image pixels, texture coordinates, screen pixels and rays. The constructor
 * settles the image's orientation and one fill scale, and the field of view, crop and rays all
 * derive from these, so they agree.
 */
#include "platform/ar/camera_projection.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace ar {

CameraIntrinsics CameraIntrinsics::ForScreen(glm::ivec2 screen) const {
    bool screenPortrait = screen.y > screen.x;
    bool imagePortrait = resolution.y > resolution.x;
    if (screenPortrait == imagePortrait) return *this;
    // Only the sides swap; the focal length is in pixels and holds for both axes.
    return {{resolution.y, resolution.x}, focalLength};
}

CameraProjection::CameraProjection(const CameraIntrinsics& camera, glm::ivec2 screen)
    : _camera(camera.ForScreen(screen)), _screen(screen) {
    // The larger ratio covers both sides: a 720x1280 image on a 1080x2400 screen gives max(1.5,
    // 1.875) = 1.875.
    _scale = std::max(static_cast<float>(screen.x) / static_cast<float>(_camera.resolution.x),
                      static_cast<float>(screen.y) / static_cast<float>(_camera.resolution.y));
}

float CameraProjection::VerticalFieldOfView() const {
    float focal = _camera.focalLength * _scale;
    return glm::degrees(2.0f * std::atan(0.5f * static_cast<float>(_screen.y) / focal));
}

glm::vec2 CameraProjection::UvMin() const {
    // With that scale the image is 1350x2400 on screen, so 0.8 of its width shows and UvMin is
    // (0.1, 0).
    glm::vec2 shown = glm::vec2(_screen) / (glm::vec2(_camera.resolution) * _scale);
    return 0.5f * (glm::vec2(1.0f) - shown);
}

glm::vec2 CameraProjection::UvMax() const {
    return glm::vec2(1.0f) - UvMin();
}

Ray CameraProjection::ScreenPointToRay(const Pose& camera, glm::vec2 screenPoint) const {
    float focal = _camera.focalLength * _scale;
    glm::vec2 offset = (screenPoint - 0.5f * glm::vec2(_screen)) / focal;
    glm::vec3 local = glm::normalize(glm::vec3(offset.x, offset.y, -1.0f));
    return {camera.position, glm::normalize(camera.rotation * local)};
}

std::optional<glm::vec2> CameraProjection::WorldToScreenPoint(const Pose& camera,
                                                              glm::vec3 point) const {
    glm::vec3 local = glm::inverse(camera.rotation) * (point - camera.position);
    // The camera looks along -Z; this also keeps the division below from meeting zero.
    if (local.z >= 0.0f) return std::nullopt;
    float focal = _camera.focalLength * _scale;
    glm::vec2 offset{local.x / -local.z, local.y / -local.z};
    return 0.5f * glm::vec2(_screen) + offset * focal;
}

}  // namespace ar
