#pragma once
// A punch button that keeps its designed tints and, when it is not
// interactable (itself or through a canvas group), does not even punch.
#include "quillora/ui/punch_button.h"

namespace quillora {

class ButtonExtended : public PunchButton {
  protected:
    bool IgnoresClick() const override { return !IsInteractable(); }
};

}  // namespace quillora
