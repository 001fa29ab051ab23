#pragma once
// A control that raises OnClick when it is clicked while interactable.
// Derived buttons that delay or filter the click override OnPointerClick and
// call Button::OnPointerClick when the click should happen.
#include "platform/engine/event.h"
#include "platform/engine/ui/selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<>& OnClick() { return _onClick; }

    // Raises OnClick if the button is active and interactable.
    void OnPointerClick(PointerEventData& data) override;

  private:
    Event<> _onClick;
};

}  // namespace engine
