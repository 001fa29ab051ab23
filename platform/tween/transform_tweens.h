#pragma once
// Tweens of a transform's local values; they end with the transform's object.
#include <glm/vec3.hpp>

#include "platform/engine/transform.h"
#include "platform/tween/tween.h"

namespace tween {

Tween LocalMove(engine::Transform& transform, const glm::vec3& end, float duration);
Tween Scale(engine::Transform& transform, const glm::vec3& end, float duration);
// The local scale pushed out by `amplitude` and back (see Punch).
Tween PunchScale(engine::Transform& transform, const glm::vec3& amplitude, float duration);

}  // namespace tween
