/*
 * Signs the user in again, then does the one thing that was waiting: the stored change if there is
 * one, otherwise the deletion. Both sign-in routes end in the callback from ResultHandler, which
 * makes that choice when the answer arrives. A deletion's own answer goes on to OnDeleted.
 */
#include "quillora/accounts/delete_account.h"

#include <utility>

#include "platform/engine/debug.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {
namespace {

using engine::Debug;

// The panel closes on either outcome; the account view gives way only once the deletion succeeded.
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
        // Closed without signing in: the change (and the password in it) is dropped.
        _hideSubscription = view->OnHide().Connect([this] { SetChangeToApply({}); });
    }
    _form.RestoreLooksOnTouch();
}

void DeleteAccount::TrySignInAccount() {
    _form.TrySignIn(ResultHandler());
}

void DeleteAccount::TryFacebookLogin() {
    AuthManager::FacebookLogin(ResultHandler());
}

void DeleteAccount::SetChangeToApply(std::function<void()> apply) {
    // Listeners hear only a switch between deletion and change: replacing one pending change with
    // another raises nothing.
    const bool wasChange = static_cast<bool>(_changeToApply);
    _changeToApply = std::move(apply);
    if (wasChange != static_cast<bool>(_changeToApply)) {
        _onPurposeChanged.Invoke(static_cast<bool>(_changeToApply));
    }
}

AuthManager::SignInCallback DeleteAccount::ResultHandler() {
    // Held weakly, since the panel may be gone when the answer comes.
    return [self = engine::WeakRef(this)](bool success, AuthError) {
        auto* panel = self.Lock();
        if (success && panel && panel->_changeToApply) {
            // Taken out before the panel is hidden, because hiding clears _changeToApply and the
            // change would be lost before it ran. The exchange bypasses SetChangeToApply, so the
            // event is raised by hand.
            auto apply = std::exchange(panel->_changeToApply, {});
            panel->_onPurposeChanged.Invoke(false);
            if (auto* views = ViewAccountManager::Instance()) views->HideDeleteAccount();
            apply();
            return;
        }
        if (success) {
            AuthManager::DeleteAccount(OnDeleted);
            return;
        }
        // Reached from the e-mail form only: FacebookLogin doesn't call back on failure.
        Debug::LogError("DeleteAccountView, Cant login");
        if (auto* views = ViewAccountManager::Instance()) views->HideAllView();
    };
}

}  // namespace quillora
