#pragma once
// The panel shown once the account is deleted: it offers a Facebook login,
// which closes every account panel when it succeeds.
#include "platform/engine/behaviour.h"

namespace quillora {

class AccountDeleted : public engine::Behaviour {
  public:
    void TryFacebookLogin();
};

}  // namespace quillora
