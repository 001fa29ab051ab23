#include "quillora/accounts/auth_manager.h"

#include <utility>

namespace quillora {

engine::WeakRef<AuthManager> AuthManager::_instance;
bool AuthManager::_isRecentLogin = false;
std::string AuthManager::_userId;
std::string AuthManager::_userName;
std::string AuthManager::_userEmail;

AuthManager* AuthManager::Instance() {
    return _instance.Lock();
}

void AuthManager::Awake() {
    _instance = this;
}

void AuthManager::SetSignedIn(std::string userId, std::string userName, std::string userEmail) {
    _isRecentLogin = true;
    _userId = std::move(userId);
    _userName = std::move(userName);
    _userEmail = std::move(userEmail);
}

void AuthManager::SetSignedOut() {
    _isRecentLogin = false;
    _userId.clear();
    _userName = "name";
    _userEmail = "email";
}

}  // namespace quillora
