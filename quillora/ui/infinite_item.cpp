#include "quillora/ui/infinite_item.h"

#include "platform/engine/object.h"

namespace quillora {

// Set up at once rather than in Awake: the grid places the item in the call
// that adds it, whether or not the item's object is active yet.
InfiniteItem::InfiniteItem() {
    auto* rect = dynamic_cast<engine::RectTransform*>(GetObject()->GetTransform());
    _rectTransform = rect;
    if (!rect) return;
    rect->SetLocalScale(glm::vec3(1.0f));
    rect->SetLocalPosition(glm::vec3(0.0f));
    rect->SetPivot({0.0f, 1.0f});
    rect->SetAnchorMin({0.0f, 1.0f});
    rect->SetAnchorMax({0.0f, 1.0f});
    rect->SetOffsetMin({0.0f, 0.0f});
    rect->SetOffsetMax({0.0f, 0.0f});
}

void InfiniteItem::SetAnchoredPosition(glm::vec2 position) {
    if (auto* rect = _rectTransform.Lock()) rect->SetAnchoredPosition(position);
}

void InfiniteItem::SetSizeDelta(glm::vec2 size) {
    if (auto* rect = _rectTransform.Lock()) rect->SetSizeDelta(size);
}

}  // namespace quillora
