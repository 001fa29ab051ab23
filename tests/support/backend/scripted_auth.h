#pragma once
#include <memory>

#include "platform/backend/auth.h"

namespace testing_support {

class ScriptedServices;
class ScriptedUser;

// Accounts of the scripted backend. Completing a sign-in from the model checks
// the e-mail and password the way the service does (UserNotFound,
// WrongPassword, WeakPassword, ...), signs the account in and notifies.
class ScriptedAuth : public backend::Auth {
  public:
    explicit ScriptedAuth(std::weak_ptr<ScriptedServices> services)
        : _services(std::move(services)) {}

    backend::Task<std::shared_ptr<backend::User>> CreateUserWithEmailAndPasswordAsync(
        const std::string& email, const std::string& password) override;
    backend::Task<std::shared_ptr<backend::User>> SignInWithEmailAndPasswordAsync(
        const std::string& email, const std::string& password) override;
    backend::Task<std::shared_ptr<backend::User>> SignInWithCredentialAsync(
        const backend::Credential& credential) override;
    void SignOut() override;

    // Makes `info` the signed-in account (null: nobody) and notifies.
    std::shared_ptr<backend::User> SetCurrent(const backend::UserInfo* info);
    // The account signed in now, which `CurrentUser()` reads once its report is delivered.
    std::shared_ptr<ScriptedUser> Current() const { return _current; }

  private:
    std::weak_ptr<ScriptedServices> _services;
    std::shared_ptr<ScriptedUser> _current;
};

}  // namespace testing_support
