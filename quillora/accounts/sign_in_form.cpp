/*
 * Checks the two fields of a sign-in panel and sends them to AuthManager only when both pass. The
 * callback goes along with that call; when a field is gone or fails its check, it is dropped
 * without being run.
 */
#include "quillora/accounts/sign_in_form.h"

#include <utility>

#include "quillora/accounts/input_text_validation.h"

namespace quillora {

void SignInForm::RestoreLooksOnTouch() {
    _touchSubscriptions[0] = RestoreLookOnTouch(_inputEmail.Lock(), _normalLook);
    _touchSubscriptions[1] = RestoreLookOnTouch(_inputPassword.Lock(), _normalLook);
}

void SignInForm::Reset() {
    ResetField(_inputEmail.Lock(), _normalLook);
    ResetField(_inputPassword.Lock(), _normalLook);
}

void SignInForm::TrySignIn(AuthManager::SignInCallback callback) {
    auto* email = _inputEmail.Lock();
    auto* password = _inputPassword.Lock();
    if (!email || !password) return;
    const bool emailValid = InputTextValidation::IsValidEmail(email->GetText());
    // No return yet: the password is checked as well, so one try can mark both fields.
    if (!emailValid) SetLook(email, kWrongLook);
    if (InputTextValidation::CheckPasswordStrength(password->GetText()) ==
        InputTextValidation::PasswordScore::Blank) {
        SetLook(password, kWrongLook);
        return;
    }
    if (!emailValid) return;
    AuthManager::SignInUser(email->GetText(), password->GetText(), std::move(callback));
}

}  // namespace quillora
