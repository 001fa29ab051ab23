#pragma once
// One pooled item of an InfiniteScroll: the entry index it shows, placed by
// its top-left corner at the top-left of the scroll content.
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class InfiniteItem : public engine::Behaviour {
  public:
    InfiniteItem();

    int index = 0;
    engine::RectTransform* rectTransform() const { return _rectTransform.Lock(); }
    void SetAnchoredPosition(glm::vec2 position);
    void SetSizeDelta(glm::vec2 size);

  private:
    engine::WeakRef<engine::RectTransform> _rectTransform;
};

}  // namespace quillora
