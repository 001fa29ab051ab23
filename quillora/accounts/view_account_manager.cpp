/*
 * Opens and closes the account panels through weak references, so a panel that is gone is skipped
 * like one never set. The small helpers differ in one point: Show and Hide act regardless of the
 * panel's state, while ShowIfHidden and HideIfShown ask IsViewActive first. Other code reaches the
 * object through Instance, which works from Awake on.
 */
#include "quillora/accounts/view_account_manager.h"

#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/delete_account.h"

namespace quillora {
namespace {

void Show(const engine::WeakRef<UIView>& panel) {
    if (auto* view = panel.Lock()) view->ShowView();
}

void Hide(const engine::WeakRef<UIView>& panel) {
    if (auto* view = panel.Lock()) view->HideView();
}

void ShowIfHidden(const engine::WeakRef<UIView>& panel) {
    if (auto* view = panel.Lock(); view && !view->IsViewActive()) view->ShowView();
}

void HideIfShown(const engine::WeakRef<UIView>& panel) {
    if (auto* view = panel.Lock(); view && view->IsViewActive()) view->HideView();
}

}  // namespace

engine::WeakRef<ViewAccountManager> ViewAccountManager::_instance;

ViewAccountManager* ViewAccountManager::Instance() {
    return _instance.Lock();
}

void ViewAccountManager::Awake() {
    _instance = this;
}

void ViewAccountManager::ShowCreateAccountView() {
    ShowIfHidden(_createAccount);
}

void ViewAccountManager::ShowCreateAccountViewIfNotRegistered() {
    if (!AuthManager::IsRecentLogin()) ShowIfHidden(_createAccount);
}

void ViewAccountManager::ShowLoginView() {
    Show(_login);
}

void ViewAccountManager::ShowAccountDeletedView() {
    Show(_accountDeleted);
}

void ViewAccountManager::ShowDeleteAccount() {
    // An empty function stands for "no change to apply", which leaves the panel with the deletion.
    ShowReSignInForChange({});
}

void ViewAccountManager::ShowReSignInForChange(std::function<void()> apply) {
    auto* panel = _deleteAccount.Lock();
    if (!panel) return;
    // The change is handed over before the panel opens, so the panel never shows without knowing
    // what its sign-in is for. If the component is absent, the panel still opens but the change is
    // dropped.
    if (auto* screen = panel->GetComponent<DeleteAccount>())
        screen->SetChangeToApply(std::move(apply));
    panel->ShowView();
}

void ViewAccountManager::ShowMyAccountView() {
    if (AuthManager::IsRecentLogin()) {
        Show(_myAccount);
    } else {
        HideIfShown(_createAccount);
    }
}

void ViewAccountManager::ShowLogOutView() {
    // The sign-out does not depend on the panel: it happens even when no log-out panel is set.
    AuthManager::SignOut();
    ShowIfHidden(_logOut);
}

void ViewAccountManager::HideCreateAccountView() {
    HideIfShown(_createAccount);
}

void ViewAccountManager::HideLoginView() {
    HideIfShown(_login);
}

void ViewAccountManager::HideMyAccountView() {
    HideIfShown(_myAccount);
}

void ViewAccountManager::HideAccountDeletedView() {
    HideIfShown(_accountDeleted);
}

void ViewAccountManager::HideLogOutView() {
    HideIfShown(_logOut);
}

void ViewAccountManager::HideDeleteAccount() {
    Hide(_deleteAccount);
}

void ViewAccountManager::HideAllView() {
    for (const auto* panel :
         {&_createAccount, &_login, &_myAccount, &_accountDeleted, &_logOut, &_deleteAccount}) {
        HideIfShown(*panel);
    }
}

void ViewAccountManager::AuthStateChanged(bool authState) {
    if (!_isStart) return;
    // Lowered on the first report whatever it says, so a later sign-out does not open the
    // create-account panel by itself.
    _isStart = false;
    if (!authState) ShowCreateAccountView();
}

}  // namespace quillora
