/*
 * Flips a toggle by click or by call and shows its check mark through the graphic's alpha. Clicks,
 * setters and the group all end in Set, which asks the group before going off and tells it after
 * going on.
 */
#include "platform/engine/ui/toggle.h"

#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/toggle_group.h"

namespace engine {

Toggle::~Toggle() {
    if (auto* group = _group.Lock()) group->UnregisterToggle(this);
}

void Toggle::SetGraphic(Graphic* graphic) {
    _graphic = graphic;
    ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (auto* previous = _group.Lock()) previous->UnregisterToggle(this);
    _group = group;
    if (!group) return;
    group->RegisterToggle(this);
    // Set is not refused here, because the group already has another toggle on.
    if (_isOn && group->AnyTogglesOn(this)) Set(false, true);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::Set(bool on, bool notify) {
    if (_isOn == on) return;
    ToggleGroup* group = _group.Lock();
    if (!on && group && group->IsActiveAndEnabled() && !group->AllowSwitchOff() &&
        !group->AnyTogglesOn(this)) {
        return;  // the group keeps one toggle on
    }
    _isOn = on;
    // The others go off, and report it, before this toggle's own callback runs.
    if (on && group) group->NotifyToggleOn(this, notify);
    ShowGraphic();
    if (notify) _onValueChanged.Invoke(_isOn);
}

void Toggle::ShowGraphic() {
    if (auto* graphic = _graphic.Lock())
        graphic->SetTint(Color::White().WithAlpha(_isOn ? 1.0f : 0.0f));
}

}  // namespace engine
