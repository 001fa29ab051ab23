#pragma once
// The screen that opened the recording preview; it takes over again when the
// preview closes. The preview knows it by this alone, so the recording side
// does not depend on the screens built on it.
#include "platform/engine/behaviour.h"

namespace quillora {

class PreviewSender : public engine::Behaviour {
  public:
    // The screen's landscape routine, paused while the preview is in portrait.
    virtual void StartCheckDeviceOrientation() = 0;
};

}  // namespace quillora
