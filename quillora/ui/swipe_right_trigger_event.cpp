#include "quillora/ui/swipe_right_trigger_event.h"

namespace quillora {

// Taking the drag is what makes the end of it reach this object.
void SwipeRightTriggerEvent::OnDrag(engine::PointerEventData&) {}

void SwipeRightTriggerEvent::OnEndDrag(engine::PointerEventData& data) {
    if (data.position.x < data.pressPosition.x) _rightSwipe.Invoke();
}

}  // namespace quillora
