/*
 * Guards the account's fields with one mutex; the getters read through Info, and SetInfo replaces
 * all the fields together.
 */
#include "platform/backend/user.h"

#include <utility>

namespace backend {

User::User(UserInfo info) : _info(std::move(info)) {}

std::string User::UserId() const {
    return Info().userId;
}
std::string User::DisplayName() const {
    return Info().displayName;
}
std::string User::Email() const {
    return Info().email;
}
std::string User::ProviderId() const {
    return Info().providerId;
}

// Returns a copy, so the fields of one call belong together even if SetInfo runs meanwhile.
UserInfo User::Info() const {
    std::lock_guard lock(_mutex);
    return _info;
}

void User::SetInfo(UserInfo info) {
    std::lock_guard lock(_mutex);
    _info = std::move(info);
}

}  // namespace backend
