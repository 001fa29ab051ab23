#pragma once
// The one place through which the app opens and closes the six account
// panels. Showing and hiding use the panels' full ShowView and HideView; the
// guarded operations leave a panel alone when it already is where they would
// put it, so it raises no second show or hide.
#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

class ViewAccountManager : public engine::Behaviour {
  public:
    // The scene's component; null before it is created or once it is gone.
    static ViewAccountManager* Instance();

    void ShowCreateAccountView();
    // Only while nobody is signed in.
    void ShowCreateAccountViewIfNotRegistered();
    void ShowLoginView();
    void ShowAccountDeletedView();
    void ShowDeleteAccount();
    // Signed in: the my-account panel; otherwise the create-account panel is closed.
    void ShowMyAccountView();
    // Signs out first, whether or not the panel is shown already.
    void ShowLogOutView();

    void HideCreateAccountView();
    void HideLoginView();
    void HideMyAccountView();
    void HideAccountDeletedView();
    void HideLogOutView();
    void HideDeleteAccount();
    void HideAllView();

    // The sign-in reports: only the first one counts; signed out, it opens
    // the create-account panel.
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
