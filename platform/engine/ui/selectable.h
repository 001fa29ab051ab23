#pragma once
// The base of the interactive controls: an interactable flag and a tint per
// state, shown on the target graphic. States: disabled (not interactable,
// itself or through a canvas group above), pressed (a pointer went down on it
// and is still down), selected (the event system's selected object: the last
// control pressed, until a press elsewhere), normal.
#include "platform/engine/behaviour.h"
#include "platform/engine/color.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class Graphic;

struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class SelectionState { Normal, Pressed, Selected, Disabled };

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
  public:
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // Interactable, and allowed by every canvas group above.
    bool IsInteractable() const;

    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    // Defaults to the graphic on the same object, if any.
    Graphic* TargetGraphic() const { return _targetGraphic.Lock(); }
    void SetTargetGraphic(Graphic* graphic);

    SelectionState CurrentSelectionState() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect() override;
    void OnDeselect() override;

  protected:
    Selectable();
    void OnEnable() override;
    void OnDisable() override;
    // Canvas groups change without telling their controls.
    void LateUpdate() override;
    void ApplyTint();

  private:
    bool _interactable = true;
    bool _pressed = false;
    ColorBlock _colors;
    WeakRef<Graphic> _targetGraphic;
};

}  // namespace engine
