/*
 * Holds one list of marked layout controllers, shared by the static methods. Marking adds a
 * controller unless it is already listed, RebuildPending works through the list and empties it,
 * and a forced rebuild walks a subtree at once, striking its controllers off the list. The
 * references are weak, so a component destroyed after its mark is skipped.
 */
#include "platform/engine/ui/layout_rebuilder.h"

#include <algorithm>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/layout_controller.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"

namespace engine {
namespace {

std::vector<WeakRef<Component>>& Pending() {
    static std::vector<WeakRef<Component>> pending;
    return pending;
}

bool IsLive(Component* component) {
    if (!component || component->IsDestroyed()) return false;
    if (auto* behaviour = dynamic_cast<Behaviour*>(component))
        return behaviour->IsActiveAndEnabled();
    return component->GetObject()->ActiveInHierarchy();
}

void Rebuild(Component* component) {
    if (!IsLive(component)) return;
    if (auto* controller = dynamic_cast<LayoutController*>(component)) controller->RebuildLayout();
}

// Parents go before children, because a child's rectangle may depend on the size its parent ends
// up with.
void RebuildSubtree(Transform* transform) {
    auto& pending = Pending();
    for (auto* controller : transform->GetObject()->GetComponents<LayoutController>()) {
        auto* component = dynamic_cast<Component*>(controller);
        // Struck off before the rebuild, so that a mark made while rebuilding stays for the next
        // pass.
        std::erase(pending, WeakRef<Component>(component));
        Rebuild(component);
    }
    for (int i = 0; i < transform->ChildCount(); ++i) RebuildSubtree(transform->GetChild(i));
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
    if (!rect) return;
    auto& pending = Pending();
    for (auto* controller : rect->GetObject()->GetComponents<LayoutController>()) {
        WeakRef<Component> ref(dynamic_cast<Component*>(controller));
        if (std::find(pending.begin(), pending.end(), ref) == pending.end()) pending.push_back(ref);
    }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rect) {
    if (rect) RebuildSubtree(rect);
}

void LayoutRebuilder::RebuildPending() {
    // A rebuild may mark further layouts (a grid inside a grid); they are taken in this pass too.
    auto& pending = Pending();
    // By index, with the size read anew, because a rebuild may append. Entries stay listed until
    // the end: if A marks B and B marks A again, the second A is refused and the pass ends.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        WeakRef<Component> ref = pending[i];
        Rebuild(ref.Lock());
    }
    pending.clear();
}

bool LayoutRebuilder::HasPending() {
    return !Pending().empty();
}

void LayoutRebuilder::Reset() {
    Pending().clear();
}

}  // namespace engine
