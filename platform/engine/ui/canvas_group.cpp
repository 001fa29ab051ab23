/*
 * Three static queries share one walk from an object up through its transform parents and differ
 * in the visitor they pass. Nothing is cached, so a query reads the groups' settings as they are
 * at the call.
 */
#include "platform/engine/ui/canvas_group.h"

#include <algorithm>

#include "platform/engine/object.h"

namespace engine {
namespace {

// Calls `visit` for each effective group from `object` upwards; stops when it returns false.
template <typename Visit>
void ForEachGroup(const Object* object, Visit visit) {
    for (const Transform* t = object->GetTransform(); t; t = t->Parent()) {
        bool stop = false;
        for (auto* group : t->GetObject()->GetComponents<CanvasGroup>()) {
            if (!group->IsActiveAndEnabled()) continue;
            if (!visit(*group)) return;
            // Acted on after the object's other groups were visited, so all groups beside an
            // ignoring one still count, itself included.
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    _alpha = std::clamp(alpha, 0.0f, 1.0f);
}

bool CanvasGroup::InteractableAt(const Object* object) {
    bool allowed = true;
    // The assigned value is also the return value: the first refusing group ends the walk.
    ForEachGroup(object, [&](const CanvasGroup& group) { return allowed = group.Interactable(); });
    return allowed;
}

bool CanvasGroup::BlocksRaycastsAt(const Object* object) {
    bool allowed = true;
    ForEachGroup(object,
                 [&](const CanvasGroup& group) { return allowed = group.BlocksRaycasts(); });
    return allowed;
}

float CanvasGroup::AlphaAt(const Object* object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        alpha *= group.Alpha();
        return true;
    });
    return alpha;
}

}  // namespace engine
