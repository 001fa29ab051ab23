#pragma once
// The delete-account panel, shown when the service refused a deletion for
// want of a recent sign-in: the user signs in again (e-mail and password, or
// Facebook) and the deletion is tried once more. A failed sign-in closes every
// account panel.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/sign_in_form.h"

namespace quillora {

class DeleteAccount : public engine::Behaviour {
  public:
    void TrySignInAccount();
    void TryFacebookLogin();

    // Settings of the screen design.
    void SetInputEmail(engine::InputField* field) { _form.SetInputEmail(field); }
    void SetInputPassword(engine::InputField* field) { _form.SetInputPassword(field); }

  protected:
    void Start() override;

  private:
    static AuthManager::SignInCallback ResultHandler();

    SignInForm _form{kNormalLookOnDark};
    engine::ScopedConnection _showSubscription;
};

}  // namespace quillora
