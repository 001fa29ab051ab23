/*
 * Turns a pointer click into OnClick while the button can respond.
 */
#include "platform/engine/ui/button.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    _onClick.Invoke();
}

}  // namespace engine
