#include "quillora/accounts/login_view.h"

#include <string>

#include "platform/engine/ui/input_field.h"
#include "quillora/accounts/account_result.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/field_look.h"
#include "quillora/accounts/input_text_validation.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

void LoginView::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] { OnShow(); });
    }
    _touchSubscriptions[0] = RestoreLookOnTouch(_inputEmail.Lock(), kNormalLook);
    _touchSubscriptions[1] = RestoreLookOnTouch(_inputPassword.Lock(), kNormalLook);
}

void LoginView::OnShow() {
    ResetField(_inputEmail.Lock(), kNormalLook);
    ResetField(_inputPassword.Lock(), kNormalLook);
}

void LoginView::TrySignInAccount() {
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
    AuthManager::SignInUser(email->GetText(), password->GetText(),
                            SignInResultHandler(email, password));
}

void LoginView::TryFacebookLogin() {
    AuthManager::FacebookLogin(SignInResultHandler(_inputEmail, _inputPassword));
}

}  // namespace quillora
