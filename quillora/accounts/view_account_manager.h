#pragma once
// The one place through which the app opens and closes the six account
// panels: create account, login, my account, account deleted, log out and
// delete account. A panel that the screen design did not set is skipped.
#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

class ViewAccountManager : public engine::Behaviour {
  public:
    // The scene's component; null before it is created or once it is gone.
    static ViewAccountManager* Instance();

    void ShowCreateAccountView();                 // if it is not shown
    void ShowCreateAccountViewIfNotRegistered();  // ... and nobody is signed in
    void ShowLoginView();
    void ShowAccountDeletedView();
    void ShowDeleteAccount();
    // The same re-sign-in, for a change the service refused for want of a
    // recent sign-in: `apply` runs after the sign-in instead of the deletion.
    void ShowReSignInForChange(std::function<void()> apply);
    // Signed in: shows the my-account panel; otherwise hides the create-account panel.
    void ShowMyAccountView();
    // Signs out, then shows the log-out panel if it is not shown.
    void ShowLogOutView();

    // Each hides its panel if it is shown.
    void HideCreateAccountView();
    void HideLoginView();
    void HideMyAccountView();
    void HideAccountDeletedView();
    void HideLogOutView();
    void HideDeleteAccount();  // whether shown or not
    // Every shown panel, in the order above.
    void HideAllView();

    // Acts on the first sign-in report only: nobody signed in opens the
    // create-account panel.
    void AuthStateChanged(bool authState);

    // Settings of the screen design.
    void SetCreateAccount(UIView* view) { _createAccount = view; }
    void SetLogin(UIView* view) { _login = view; }
    void SetMyAccount(UIView* view) { _myAccount = view; }
    void SetAccountDeleted(UIView* view) { _accountDeleted = view; }
    void SetLogOut(UIView* view) { _logOut = view; }
    void SetDeleteAccount(UIView* view) { _deleteAccount = view; }

  protected:
    void Awake() override;

  private:
    static engine::WeakRef<ViewAccountManager> _instance;

    engine::WeakRef<UIView> _createAccount;
    engine::WeakRef<UIView> _login;
    engine::WeakRef<UIView> _myAccount;
    engine::WeakRef<UIView> _accountDeleted;
    engine::WeakRef<UIView> _logOut;
    engine::WeakRef<UIView> _deleteAccount;
    bool _isStart = true;
};

}  // namespace quillora
