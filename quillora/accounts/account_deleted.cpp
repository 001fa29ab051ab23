/*
 * Starts a Facebook login with a callback that hides the account views.
 */
#include "quillora/accounts/account_deleted.h"

#include "quillora/accounts/account_result.h"

namespace quillora {

void AccountDeleted::TryFacebookLogin() {
    AuthManager::FacebookLogin(CloseAccountViewsOnSuccess());
}

}  // namespace quillora
