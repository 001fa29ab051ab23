#pragma once
// How the account panels take the answer of a registration or a sign-in.
#include <string>

#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace quillora {

// The create-account and login panels: success closes every account panel; a
// refused e-mail or password marks that field; any other failure leaves the
// fields as they are. Failures the fields cannot show (no connection, too many
// attempts, no such account) are told in `status`, which any other answer
// empties. The controls are held weakly: the answer may come after the panel
// is gone.
AuthManager::SignInCallback SignInResultHandler(engine::WeakRef<engine::InputField> email,
                                                engine::WeakRef<engine::InputField> password,
                                                engine::WeakRef<engine::Text> status = {});

// The status line's text for a failed sign-in or registration; "" for the
// failures that mark a field, and for those the user can do nothing about.
std::string SignInStatusText(AuthError error);

// Empties the status line (null is ignored).
void ClearStatus(engine::Text* status);

// The log-out and account-deleted panels: success closes every account panel,
// failure changes nothing.
AuthManager::SignInCallback CloseAccountViewsOnSuccess();

}  // namespace quillora
