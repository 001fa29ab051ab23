#include "quillora/accounts/delete_account.h"

#include "platform/engine/debug.h"
#include "platform/engine/ui/input_field.h"
#include "quillora/accounts/field_look.h"
#include "quillora/accounts/input_text_validation.h"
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
        _showSubscription = view->OnShow().Connect([this] { OnShow(); });
    }
    _touchSubscriptions[0] = RestoreLookOnTouch(_inputEmail.Lock(), kNormalLookOnDark);
    _touchSubscriptions[1] = RestoreLookOnTouch(_inputPassword.Lock(), kNormalLookOnDark);
}

void DeleteAccount::OnShow() {
    ResetField(_inputEmail.Lock(), kNormalLookOnDark);
    ResetField(_inputPassword.Lock(), kNormalLookOnDark);
}

void DeleteAccount::TrySignInAccount() {
    auto* email = _inputEmail.Lock();
    auto* password = _inputPassword.Lock();
    if (!email || !password) return;
    const bool emailValid = InputTextValidation::IsValidEmail(email->GetText());
    if (!emailValid) SetLook(email, kWrongLook);
    if (InputTextValidation::CheckPasswordStrength(password->GetText()) ==
        InputTextValidation::PasswordScore::Blank) {
        SetLook(password, kWrongLook);
        return;
    }
    if (!emailValid) return;
    AuthManager::SignInUser(email->GetText(), password->GetText(), ResultHandler());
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
