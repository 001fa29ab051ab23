#include "platform/ar/pose.h"

#include <glm/geometric.hpp>

namespace ar {

Pose Pose::LookAt(glm::vec3 eye, glm::vec3 target) {
    glm::vec3 direction = glm::normalize(target - eye);
    // Straight up or down has no horizon: keep the device's top towards -Z then.
    glm::vec3 up =
        glm::abs(direction.y) > 0.999f ? glm::vec3(0.0f, 0.0f, -1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    return {eye, glm::quatLookAt(direction, up)};
}

Pose Pose::Compose(const Pose& local) const {
    return {position + rotation * local.position, glm::normalize(rotation * local.rotation)};
}

Pose Pose::Inverse() const {
    glm::quat inverse = glm::inverse(rotation);
    return {inverse * -position, inverse};
}

}  // namespace ar
