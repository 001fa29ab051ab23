#pragma once
// The signed-in account as the authentication service reports it. Its fields
// can be read from any thread; its requests end on worker threads.
#include <mutex>
#include <string>

#include "platform/backend/task.h"

namespace backend {

struct UserInfo {
    std::string userId;
    std::string displayName;
    std::string email;
    std::string providerId;  // how the account signed in: "password" or "facebook.com"
};

struct UserProfile {
    std::string displayName;
};

class User {
  public:
    virtual ~User() = default;
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    std::string UserId() const;
    std::string DisplayName() const;
    std::string Email() const;
    std::string ProviderId() const;

    // Each ends failed with AuthError::NoSignedInUser when this account is no
    // longer the signed-in one. A deletion signs the account out.
    virtual Task<void> DeleteAsync() = 0;
    virtual Task<void> UpdateEmailAsync(const std::string& email) = 0;
    virtual Task<void> UpdateUserProfileAsync(const UserProfile& profile) = 0;
    virtual Task<void> UpdatePasswordAsync(const std::string& password) = 0;

  protected:
    explicit User(UserInfo info);
    UserInfo Info() const;
    void SetInfo(UserInfo info);

  private:
    mutable std::mutex _mutex;
    UserInfo _info;
};

}  // namespace backend
