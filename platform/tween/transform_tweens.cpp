/*
 * Builds tweens of a transform's local position and scale by handing a getter and a setter to To
 * or Punch.
 */
#include "platform/tween/transform_tweens.h"

namespace tween {

Tween LocalMove(engine::Transform& transform, const glm::vec3& end, float duration) {
    auto* t = &transform;
    return To<glm::vec3>(
        t->Lifetime(), [t] { return t->LocalPosition(); },
        [t](const glm::vec3& position) { t->SetLocalPosition(position); }, end, duration);
}

Tween Scale(engine::Transform& transform, const glm::vec3& end, float duration) {
    auto* t = &transform;
    return To<glm::vec3>(
        t->Lifetime(), [t] { return t->LocalScale(); },
        [t](const glm::vec3& scale) { t->SetLocalScale(scale); }, end, duration);
}

Tween PunchScale(engine::Transform& transform, const glm::vec3& amplitude, float duration) {
    auto* t = &transform;
    // The resting scale is read when the punch begins, so one begun while another is still
    // swinging comes to rest on the scale already pushed out.
    return Punch<glm::vec3>(
        t->Lifetime(), [t] { return t->LocalScale(); },
        [t](const glm::vec3& scale) { t->SetLocalScale(scale); }, amplitude, duration);
}

}  // namespace tween
