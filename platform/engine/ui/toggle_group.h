#pragma once
// Keeps at most one of its toggles on: turning one on turns the others off.
// Unless switching off is allowed, the toggle that is on cannot be turned off
// by itself (only by turning another on, or SetAllTogglesOff), and when the
// group starts with none on, it turns the first on.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class Toggle;

class ToggleGroup : public Behaviour {
  public:
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

    // Whether a toggle of the group other than `except` is on.
    bool AnyTogglesOn(const Toggle* except = nullptr) const;
    // The toggles that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool sendCallback = true);

    // Toggle::SetGroup and Toggle.
    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle, bool sendCallback);

  protected:
    void Start() override;

  private:
    std::vector<Toggle*> Live() const;

    bool _allowSwitchOff = false;
    std::vector<WeakRef<Toggle>> _toggles;
};

}  // namespace engine
