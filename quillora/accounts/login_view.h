#pragma once
// The login panel: e-mail and password sign-in, or Facebook. A malformed
// e-mail or a password under six units is marked and never sent.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "quillora/accounts/sign_in_form.h"

namespace quillora {

class LoginView : public engine::Behaviour {
  public:
    void TrySignInAccount();
    void TryFacebookLogin();

    // Settings of the screen design.
    void SetInputEmail(engine::InputField* field) { _form.SetInputEmail(field); }
    void SetInputPassword(engine::InputField* field) { _form.SetInputPassword(field); }

  protected:
    void Start() override;

  private:
    SignInForm _form{kNormalLook};
    engine::ScopedConnection _showSubscription;
};

}  // namespace quillora
