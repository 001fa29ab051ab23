#include "quillora/accounts/delete_account.h"

#include "platform/engine/debug.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {
namespace {

using engine::Debug;

void OnDeleted(bool success) {
    auto* views = ViewAccountManager::Instance();
    if (views) views->HideDeleteAccount();
    if (!success) {
        Debug::LogError("Cant delete account");
        return;
    }
    if (views) {
        views->HideMyAccountView();
        views->ShowAccountDeletedView();
    }
    Debug::Log("Delete account success");
}

}  // namespace

void DeleteAccount::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] { _form.Reset(); });
    }
    _form.RestoreLooksOnTouch();
}

void DeleteAccount::TrySignInAccount() {
    _form.TrySignIn(ResultHandler());
}

void DeleteAccount::TryFacebookLogin() {
    AuthManager::FacebookLogin(ResultHandler());
}

AuthManager::SignInCallback DeleteAccount::ResultHandler() {
    return [](bool success, AuthError) {
        if (success) {
            AuthManager::DeleteAccount(OnDeleted);
            return;
        }
        Debug::LogError("DeleteAccountView, Cant login");
        if (auto* views = ViewAccountManager::Instance()) views->HideAllView();
    };
}

}  // namespace quillora
