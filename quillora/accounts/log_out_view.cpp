/*
 * Starts a Facebook login; a failed one never calls back, leaving the panels as they are.
 */
#include "quillora/accounts/log_out_view.h"

#include "quillora/accounts/account_result.h"

namespace quillora {

void LogOutView::TryFacebookLogin() {
    AuthManager::FacebookLogin(CloseAccountViewsOnSuccess());
}

}  // namespace quillora
