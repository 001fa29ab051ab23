/*
 * Treats the object's active flag as the shown state and moves between the two states with scale
 * tweens.
 */
#include "quillora/ui/scale_view_animator.h"

#include <glm/vec3.hpp>

#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"
#include "platform/tween/transform_tweens.h"

namespace quillora {

namespace {
constexpr float kPopSeconds = 0.35f;
}

void ScaleViewAnimator::ShowPanel() {
    engine::Object* object = GetObject();
    if (object->ActiveSelf()) return;
    object->SetActive(true);
    // Set in the same call as the activation, so the panel does not first appear at full size.
    GetTransform()->SetLocalScale(glm::vec3(0.0f));
    tween::Scale(*GetTransform(), glm::vec3(1.0f), kPopSeconds);
}

void ScaleViewAnimator::HidePanel() {
    engine::Object* object = GetObject();
    if (!object->ActiveSelf()) return;
    GetTransform()->SetLocalScale(glm::vec3(1.0f));
    // Deactivation waits for the shrink to end, and the weak reference covers an object destroyed
    // before then.
    tween::Scale(*GetTransform(), glm::vec3(0.0f), kPopSeconds)
        .OnComplete([target = engine::WeakRef(object)] {
            if (auto* shrunk = target.Lock()) shrunk->SetActive(false);
        });
}

}  // namespace quillora
