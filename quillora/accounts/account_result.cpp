#include "quillora/accounts/account_result.h"

#include "platform/engine/ui/input_field.h"
#include "quillora/accounts/field_look.h"
#include "quillora/accounts/view_account_manager.h"

namespace quillora {

AuthManager::SignInCallback SignInResultHandler(engine::WeakRef<engine::InputField> email,
                                                engine::WeakRef<engine::InputField> password) {
    return [email, password](bool success, AuthError error) {
        if (success) {
            if (auto* views = ViewAccountManager::Instance()) views->HideAllView();
            return;
        }
        switch (error) {
            case AuthError::EmailAlreadyInUse:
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
