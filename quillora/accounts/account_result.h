#pragma once
// How the account panels take the answer of a registration or a sign-in.
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"

namespace engine {
class InputField;
}

namespace quillora {

// The create-account and login panels: success closes every account panel; a
// refused e-mail or password marks that field; any other failure leaves the
// panel as it is. The fields are held weakly: the answer may come after the
// panel is gone.
AuthManager::SignInCallback SignInResultHandler(engine::WeakRef<engine::InputField> email,
                                                engine::WeakRef<engine::InputField> password);

// The log-out and account-deleted panels: success closes every account panel,
// failure changes nothing.
AuthManager::SignInCallback CloseAccountViewsOnSuccess();

}  // namespace quillora
