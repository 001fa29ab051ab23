#pragma once
// A position and a rotation, in the space the holder says (device, session or scene).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace ar {

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};

    // Cameras and devices look along their local -Z with +Y up.
    glm::vec3 Forward() const { return rotation * glm::vec3(0.0f, 0.0f, -1.0f); }
    glm::vec3 Up() const { return rotation * glm::vec3(0.0f, 1.0f, 0.0f); }

    // The pose of an eye at `eye` looking at `target`, upright.
    static Pose LookAt(glm::vec3 eye, glm::vec3 target);
    // `local` (relative to this pose) in the space this pose is in.
    Pose Compose(const Pose& local) const;
    Pose Inverse() const;
};

}  // namespace ar
