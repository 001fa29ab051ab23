#pragma once
// Turns every finished drag over its screen element into a page-turn
// direction. Only the horizontal distance from the press counts, so a slow
// or slanted swipe turns a page as well as a flick does.
#include "platform/engine/behaviour.h"
#include "platform/engine/ui/event_handlers.h"
#include "quillora/ar/drag_page_event.h"

namespace quillora {

class SwipDetection : public engine::Behaviour,
                      public engine::IBeginDragHandler,
                      public engine::IDragHandler,
                      public engine::IEndDragHandler {
  public:
    DragPageEvent dragPage;
    float threshhold = 50.0f;  // screen pixels that a drag must exceed

    void OnBeginDrag(engine::PointerEventData&) override {}
    void OnDrag(engine::PointerEventData&) override {}
    void OnEndDrag(engine::PointerEventData& data) override;

    static DraggedDirection Classify(float horizontalDistance, float threshhold);
};

}  // namespace quillora
