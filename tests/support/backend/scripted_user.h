/*
 * Represents an account whose changes become scripted requests; the four overrides share Request,
 * so each is subject to the same signed-in check when answered from the model.
 */
#pragma once
#include <memory>

#include <functional>

#include "platform/backend/user.h"
#include "tests/support/backend/scripted_request.h"

namespace testing_support {

class ScriptedServices;

// Must be owned by a shared_ptr before a change is requested, since Request calls
// shared_from_this.
class ScriptedUser : public backend::User, public std::enable_shared_from_this<ScriptedUser> {
  public:
    ScriptedUser(std::weak_ptr<ScriptedServices> services, backend::UserInfo info)
        : User(std::move(info)), _services(std::move(services)) {}

    backend::Task<void> DeleteAsync() override;
    backend::Task<void> UpdateEmailAsync(const std::string& email) override;
    backend::Task<void> UpdateUserProfileAsync(const backend::UserProfile& profile) override;
    backend::Task<void> UpdatePasswordAsync(const std::string& password) override;

    using User::Info;
    using User::SetInfo;

  private:
    // Submits a request whose model first checks that this account is still
    // the signed-in one.
    backend::Task<void> Request(RequestKind kind, std::string body,
                                std::function<void(ScriptedServices&)> change);

    // Locked anew for each request; once the services are gone, the methods return cancelled
    // tasks.
    std::weak_ptr<ScriptedServices> _services;
};

}  // namespace testing_support
