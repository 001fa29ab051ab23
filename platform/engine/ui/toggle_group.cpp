/*
 * Holds weak references to toggles in the order they joined and switches the others off when one
 * goes on. Queries and loops work on the list from Live, which leaves out destroyed toggles.
 * Switching off runs through Toggle::Set, which asks this group for permission, so the loops here
 * raise _allowSwitchOff while they run and then restore it.
 */
#include "platform/engine/ui/toggle_group.h"

#include <algorithm>

#include "platform/engine/ui/toggle.h"

namespace engine {

std::vector<Toggle*> ToggleGroup::Live() const {
    std::vector<Toggle*> live;
    for (const auto& ref : _toggles) {
        if (auto* toggle = ref.Lock()) live.push_back(toggle);
    }
    return live;
}

bool ToggleGroup::AnyTogglesOn(const Toggle* except) const {
    auto live = Live();
    return std::any_of(live.begin(), live.end(),
                       [&](Toggle* t) { return t != except && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    auto live = Live();
    std::erase_if(live, [](Toggle* t) { return !t->IsOn(); });
    return live;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    bool allowed = _allowSwitchOff;
    _allowSwitchOff = true;
    for (Toggle* toggle : Live()) {
        sendCallback ? toggle->SetIsOn(false) : toggle->SetIsOnWithoutNotify(false);
    }
    _allowSwitchOff = allowed;
}

void ToggleGroup::RegisterToggle(Toggle* toggle) {
    WeakRef<Toggle> ref(toggle);
    // Joining twice keeps the first place, which matters to Start.
    if (std::find(_toggles.begin(), _toggles.end(), ref) == _toggles.end()) _toggles.push_back(ref);
}

void ToggleGroup::UnregisterToggle(Toggle* toggle) {
    std::erase(_toggles, WeakRef<Toggle>(toggle));
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    bool allowed = _allowSwitchOff;
    _allowSwitchOff = true;  // the others go off even when switching off is not allowed
    for (Toggle* other : Live()) {
        if (other == toggle) continue;
        sendCallback ? other->SetIsOn(false) : other->SetIsOnWithoutNotify(false);
    }
    _allowSwitchOff = allowed;
}

void ToggleGroup::Start() {
    auto live = Live();
    // Goes through SetIsOn, so the toggle's callback reports it.
    if (!_allowSwitchOff && !live.empty() && !AnyTogglesOn()) live.front()->SetIsOn(true);
}

}  // namespace engine
