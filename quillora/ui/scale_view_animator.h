#pragma once
// Pops its own object up and down: the object appears by growing from scale 0
// to 1 and leaves by shrinking to 0, then is deactivated.
#include "platform/engine/behaviour.h"

namespace quillora {

class ScaleViewAnimator : public engine::Behaviour {
  public:
    // Nothing when the object is active already (a pop-up is not restarted).
    void ShowPanel();
    // Nothing when the object is inactive.
    void HidePanel();
};

}  // namespace quillora
