/*
 * Connects the login panel to its form: showing the panel empties the fields and the status line,
 * and both sign-in routes clear that line first, then pass on a handler made from the fields and
 * the line.
 */
#include "quillora/accounts/login_view.h"

#include "quillora/accounts/account_result.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

void LoginView::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] {
            _form.Reset();
            ClearStatus(_statusText.Lock());
        });
    }
    _form.RestoreLooksOnTouch();
}

void LoginView::TrySignInAccount() {
    ClearStatus(_statusText.Lock());
    _form.TrySignIn(SignInResultHandler(_form.Email(), _form.Password(), _statusText));
}

void LoginView::TryFacebookLogin() {
    ClearStatus(_statusText.Lock());
    AuthManager::FacebookLogin(SignInResultHandler(_form.Email(), _form.Password(), _statusText));
}

}  // namespace quillora
