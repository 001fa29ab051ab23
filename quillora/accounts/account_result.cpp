/*
 * Makes the callbacks that receive the end of a sign-in or registration. The fuller one sets the
 * status line first, then either hides the views or marks the field at fault. Both look up
 * ViewAccountManager when the answer comes, not when the callback is made.
 */
#include "quillora/accounts/account_result.h"

#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "quillora/accounts/field_look.h"
#include "quillora/accounts/view_account_manager.h"

namespace quillora {

std::string SignInStatusText(AuthError error) {
    switch (error) {
        case AuthError::NetworkRequestFailed:
            return "No connection";
        case AuthError::TooManyRequests:
            return "Too many attempts, try later";
        case AuthError::UserNotFound:
            return "No account with this e-mail";
        // Takes in AuthError::None as well, the code of a request that could not start.
        default:
            return "";
    }
}

void ClearStatus(engine::Text* status) {
    if (status) status->SetText("");
}

AuthManager::SignInCallback SignInResultHandler(engine::WeakRef<engine::InputField> email,
                                                engine::WeakRef<engine::InputField> password,
                                                engine::WeakRef<engine::Text> status) {
    return [email, password, status](bool success, AuthError error) {
        // Runs before the success test, so an earlier failure's text goes away either way; a
        // status line that is gone or was never given is skipped.
        if (auto* line = status.Lock()) line->SetText(success ? "" : SignInStatusText(error));
        if (success) {
            if (auto* views = ViewAccountManager::Instance()) views->HideAllView();
            return;
        }
        switch (error) {
            case AuthError::EmailAlreadyInUse:
                // Lock gives null once the field is gone, so SetLook has to accept null.
                SetLook(email.Lock(), kWrongLook);
                break;
            case AuthError::WrongPassword:
            case AuthError::WeakPassword:
            case AuthError::MissingPassword:
                SetLook(password.Lock(), kWrongLook);
                break;
            default:
                break;
        }
    };
}

AuthManager::SignInCallback CloseAccountViewsOnSuccess() {
    return [](bool success, AuthError) {
        if (!success) return;
        if (auto* views = ViewAccountManager::Instance()) views->HideAllView();
    };
}

}  // namespace quillora
