#pragma once
// The delete-account panel, shown when the service refused a deletion for
// want of a recent sign-in: the user signs in again (e-mail and password, or
// Facebook) and the deletion is tried once more. A failed sign-in closes every
// account panel. The same re-sign-in serves an e-mail or password change the
// service refused for the same reason: the change is then applied instead.
#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/sign_in_form.h"

namespace quillora {

class DeleteAccount : public engine::Behaviour {
  public:
    void TrySignInAccount();
    void TryFacebookLogin();

    // After the next successful sign-in `apply` runs in place of the deletion,
    // and the panel closes; an empty one puts the deletion back, as closing
    // the panel does.
    void SetChangeToApply(std::function<void()> apply);
    // True while the panel confirms a change rather than a deletion, so the
    // screen design can word its texts.
    engine::Event<bool>& OnPurposeChanged() { return _onPurposeChanged; }

    // Settings of the screen design.
    void SetInputEmail(engine::InputField* field) { _form.SetInputEmail(field); }
    void SetInputPassword(engine::InputField* field) { _form.SetInputPassword(field); }

  protected:
    void Start() override;

  private:
    AuthManager::SignInCallback ResultHandler();

    SignInForm _form{kNormalLookOnDark};
    std::function<void()> _changeToApply;
    engine::Event<bool> _onPurposeChanged;
    engine::ScopedConnection _showSubscription;
    engine::ScopedConnection _hideSubscription;
};

}  // namespace quillora
