/*
 * Replaces the user's flag, id, name and email in one call, so that no value of the previous user
 * outlives a state report.
 */
#include "quillora/core/signed_in_state.h"

namespace quillora {

void SignedInState::SetSignedIn(std::string userId, std::string userName, std::string userEmail) {
    _isRecentLogin = true;
    _userId = std::move(userId);
    _userName = std::move(userName);
    _userEmail = std::move(userEmail);
}

void SignedInState::SetSignedOut() {
    _isRecentLogin = false;
    _userId.clear();
    _userName = "name";
    _userEmail = "email";
}

}  // namespace quillora
