/*
 * Works out which of four states a control is in and tints its target graphic to match. The state
 * is not stored whole: CurrentSelectionState derives it from the interactable flag, the canvas
 * groups, the press flag and the event system's selection. The handlers and setters here change
 * their part of that and then call ApplyTint. LateUpdate calls it again, so a change made
 * elsewhere still reaches the graphic.
 */
#include "platform/engine/ui/selectable.h"

#include "platform/engine/object.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {

Selectable::Selectable() {
    RectTransform::Ensure(GetObject());
    // Looked up once: a graphic added to the object later is not used until SetTargetGraphic names
    // it.
    _targetGraphic = GetObject()->GetComponent<Graphic>();
}

void Selectable::SetInteractable(bool interactable) {
    _interactable = interactable;
    if (!interactable) {
        auto* system = EventSystem::Current();
        // Only this control's own selection is cleared; another control stays selected.
        if (system && system->CurrentSelectedGameObject() == GetObject())
            system->SetSelectedGameObject(nullptr);
    }
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return _interactable && CanvasGroup::InteractableAt(GetObject());
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    ApplyTint();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    _targetGraphic = graphic;
    ApplyTint();
}

// The order of the tests is the priority. A press also selects the control, so Pressed has to be
// tested before Selected or it would never show.
SelectionState Selectable::CurrentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pressed) return SelectionState::Pressed;
    auto* system = EventSystem::Current();
    if (system && system->CurrentSelectedGameObject() == GetObject())
        return SelectionState::Selected;
    return SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    if (auto* system = EventSystem::Current()) system->SetSelectedGameObject(GetObject());
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
    // Not tied to IsInteractable: a control switched off while held must still lose its press.
    _pressed = false;
    ApplyTint();
}

void Selectable::OnSelect() {
    ApplyTint();
}

void Selectable::OnDeselect() {
    ApplyTint();
}

void Selectable::OnEnable() {
    ApplyTint();
}

void Selectable::OnDisable() {
    // A press does not outlive disabling, so the control does not come back looking held.
    _pressed = false;
    ApplyTint();
}

void Selectable::LateUpdate() {
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* graphic = _targetGraphic.Lock();
    if (!graphic) return;
    switch (CurrentSelectionState()) {
        case SelectionState::Normal:
            graphic->SetTint(_colors.normalColor);
            break;
        case SelectionState::Pressed:
            graphic->SetTint(_colors.pressedColor);
            break;
        case SelectionState::Selected:
            graphic->SetTint(_colors.selectedColor);
            break;
        case SelectionState::Disabled:
            graphic->SetTint(_colors.disabledColor);
            break;
    }
}

}  // namespace engine
