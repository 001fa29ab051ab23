#pragma once
// The application's usual button: punches, then clicks, even when it is not
// interactable (the click then does nothing). It shows no selection tint
// after a press: its selected tint is its normal tint.
#include "quillora/ui/punch_button.h"

namespace quillora {

class UIButton : public PunchButton {
  protected:
    // At the first frame, once the screen design has set the tints.
    void Start() override;
};

}  // namespace quillora
