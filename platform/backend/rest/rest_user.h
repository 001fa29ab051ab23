#pragma once
// The signed-in account of the REST client; its requests go through RestAuth,
// which holds the session's tokens.
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

#include "platform/backend/user.h"

namespace backend {

class RestAuth;

class RestUser : public User, public std::enable_shared_from_this<RestUser> {
  public:
    RestUser(std::weak_ptr<RestAuth> auth, UserInfo info);

    Task<void> DeleteAsync() override;
    Task<void> UpdateEmailAsync(const std::string& email) override;
    Task<void> UpdateUserProfileAsync(const UserProfile& profile) override;
    Task<void> UpdatePasswordAsync(const std::string& password) override;

  private:
    friend class RestAuth;
    Task<void> Update(nlohmann::json body);

    std::weak_ptr<RestAuth> _auth;
    std::mutex _updateMutex;
    Task<void> _lastUpdate;  // the update asked last; the next one starts once it ends
};

}  // namespace backend
