#pragma once
// Makes a text (or any element) a clickable control: a click on its object
// raises onClick.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/event_handlers.h"

namespace quillora {

class TextClick : public engine::Behaviour, public engine::IPointerClickHandler {
  public:
    engine::Event<>& onClick() { return _onClick; }

    void OnPointerClick(engine::PointerEventData& data) override;

  private:
    engine::Event<> _onClick;
};

}  // namespace quillora
