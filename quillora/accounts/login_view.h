#pragma once
// The login panel: e-mail and password sign-in, or Facebook. A malformed
// e-mail or a password under six units is marked and never sent.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/sign_in_form.h"

namespace quillora {

class LoginView : public engine::Behaviour {
  public:
    void TrySignInAccount();
    void TryFacebookLogin();

    // Settings of the screen design.
    void SetInputEmail(engine::InputField* field) { _form.SetInputEmail(field); }
    void SetInputPassword(engine::InputField* field) { _form.SetInputPassword(field); }
    // The line that tells failures no field can show; emptied when shown and at each try.
    void SetStatusText(engine::Text* label) { _statusText = label; }

  protected:
    void Start() override;

  private:
    SignInForm _form{kNormalLook};
    engine::WeakRef<engine::Text> _statusText;
    engine::ScopedConnection _showSubscription;
};

}  // namespace quillora
