#pragma once
// The login panel: e-mail and password sign-in, or Facebook. A malformed
// e-mail or a password under six units is marked and never sent.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class LoginView : public engine::Behaviour {
  public:
    void TrySignInAccount();
    void TryFacebookLogin();

    // Settings of the screen design.
    void SetInputEmail(engine::InputField* field) { _inputEmail = field; }
    void SetInputPassword(engine::InputField* field) { _inputPassword = field; }

  protected:
    void Start() override;

  private:
    void OnShow();

    engine::WeakRef<engine::InputField> _inputEmail;
    engine::WeakRef<engine::InputField> _inputPassword;
    engine::ScopedConnection _showSubscription;
    engine::ScopedConnection _touchSubscriptions[2];
};

}  // namespace quillora
