#pragma once
// Reports a drag on its object that ends left of where it was pressed, by any
// amount: the finger moved the content towards the right-hand page.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/event_handlers.h"

namespace quillora {

class SwipeRightTriggerEvent : public engine::Behaviour,
                               public engine::IDragHandler,
                               public engine::IEndDragHandler {
  public:
    engine::Event<>& RightSwipe() { return _rightSwipe; }

    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;

  private:
    engine::Event<> _rightSwipe;
};

}  // namespace quillora
