#pragma once
// The delete-account panel, shown when the service refused a deletion for
// want of a recent sign-in: the user signs in again (e-mail and password, or
// Facebook) and the deletion is tried once more. A failed sign-in closes every
// account panel.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"

namespace quillora {

class DeleteAccount : public engine::Behaviour {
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
    static AuthManager::SignInCallback ResultHandler();

    engine::WeakRef<engine::InputField> _inputEmail;
    engine::WeakRef<engine::InputField> _inputPassword;
    engine::ScopedConnection _showSubscription;
    engine::ScopedConnection _touchSubscriptions[2];
};

}  // namespace quillora
