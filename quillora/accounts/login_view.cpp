#include "quillora/accounts/login_view.h"

#include "quillora/accounts/account_result.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

void LoginView::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] { _form.Reset(); });
    }
    _form.RestoreLooksOnTouch();
}

void LoginView::TrySignInAccount() {
    _form.TrySignIn(SignInResultHandler(_form.Email(), _form.Password()));
}

void LoginView::TryFacebookLogin() {
    AuthManager::FacebookLogin(SignInResultHandler(_form.Email(), _form.Password()));
}

}  // namespace quillora
