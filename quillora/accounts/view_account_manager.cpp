#include "quillora/accounts/view_account_manager.h"

#include "quillora/accounts/auth_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {
namespace {

bool IsActive(const engine::WeakRef<UIView>& view) {
    auto* panel = view.Lock();
    return panel && panel->IsViewActive();
}

void Show(const engine::WeakRef<UIView>& view) {
    if (auto* panel = view.Lock()) panel->ShowView();
}

void Hide(const engine::WeakRef<UIView>& view) {
    if (auto* panel = view.Lock()) panel->HideView();
}

void ShowIfInactive(const engine::WeakRef<UIView>& view) {
    if (!IsActive(view)) Show(view);
}

void HideIfActive(const engine::WeakRef<UIView>& view) {
    if (IsActive(view)) Hide(view);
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
    ShowIfInactive(_createAccount);
}

void ViewAccountManager::ShowCreateAccountViewIfNotRegistered() {
    if (!AuthManager::IsRecentLogin()) ShowIfInactive(_createAccount);
}

void ViewAccountManager::ShowLoginView() {
    Show(_login);
}

void ViewAccountManager::ShowAccountDeletedView() {
    Show(_accountDeleted);
}

void ViewAccountManager::ShowDeleteAccount() {
    Show(_deleteAccount);
}

void ViewAccountManager::ShowMyAccountView() {
    if (AuthManager::IsRecentLogin()) {
        Show(_myAccount);
    } else {
        HideIfActive(_createAccount);
    }
}

void ViewAccountManager::ShowLogOutView() {
    AuthManager::SignOut();
    ShowIfInactive(_logOut);
}

void ViewAccountManager::HideCreateAccountView() {
    HideIfActive(_createAccount);
}

void ViewAccountManager::HideLoginView() {
    HideIfActive(_login);
}

void ViewAccountManager::HideMyAccountView() {
    HideIfActive(_myAccount);
}

void ViewAccountManager::HideAccountDeletedView() {
    HideIfActive(_accountDeleted);
}

void ViewAccountManager::HideLogOutView() {
    HideIfActive(_logOut);
}

void ViewAccountManager::HideDeleteAccount() {
    Hide(_deleteAccount);
}

void ViewAccountManager::HideAllView() {
    for (const auto* view :
         {&_createAccount, &_login, &_myAccount, &_accountDeleted, &_logOut, &_deleteAccount}) {
        HideIfActive(*view);
    }
}

void ViewAccountManager::AuthStateChanged(bool authState) {
    if (!_isStart) return;
    _isStart = false;
    if (!authState) ShowCreateAccountView();
}

}  // namespace quillora
