#pragma once
// The panel shown after signing out: it offers a Facebook login, which closes
// every account panel when it succeeds.
#include "platform/engine/behaviour.h"

namespace quillora {

class LogOutView : public engine::Behaviour {
  public:
    void TryFacebookLogin();
};

}  // namespace quillora
