#pragma once
// An on/off control. A click while interactable flips it; OnValueChanged
// reports every change of IsOn except those made without notification. Its
// graphic (the check mark) is shown exactly while it is on. In a group, at
// most one toggle is on, and unless the group allows switching off, a click
// on the toggle that is on leaves it on.
#include "platform/engine/event.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    ~Toggle() override;

    bool IsOn() const { return _isOn; }
    void SetIsOn(bool on) { Set(on, true); }
    void SetIsOnWithoutNotify(bool on) { Set(on, false); }
    Event<bool>& OnValueChanged() { return _onValueChanged; }

    Graphic* GetGraphic() const { return _graphic.Lock(); }
    void SetGraphic(Graphic* graphic);

    ToggleGroup* Group() const { return _group.Lock(); }
    // Leaves the previous group; joining a group where another toggle is on turns this one off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

  protected:
    void OnEnable() override;

  private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool _isOn = false;
    WeakRef<Graphic> _graphic;
    WeakRef<ToggleGroup> _group;
    Event<bool> _onValueChanged;
};

}  // namespace engine
