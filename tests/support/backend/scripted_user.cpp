/*
 * Carries out an account's changes as requests: each method passes Request a closure, which runs
 * when the request is answered from the model and edits the services' account list. Checks stand
 * at the top of these closures and throw, so a refused change leaves nothing half done. E-mail and
 * display name are also kept in the user object, so those two methods update both copies.
 */
#include "tests/support/backend/scripted_user.h"

#include <algorithm>

#include "platform/backend/auth_error.h"
#include "platform/backend/service_exception.h"
#include "tests/support/backend/scripted_auth.h"
#include "tests/support/backend/scripted_services.h"

namespace testing_support {
namespace {

[[noreturn]] void Refuse(backend::AuthError error) {
    throw backend::ServiceException(static_cast<int>(error), backend::AuthErrorText(error));
}

}  // namespace

// Wraps `change` in the signed-in check and submits it under this user's id. With the services
// gone, the task comes back cancelled and nothing is recorded.
backend::Task<void> ScriptedUser::Request(RequestKind kind, std::string body,
                                          std::function<void(ScriptedServices&)> change) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<void>();
    auto* raw = services.get();
    // Holding `self` keeps the user alive while the request waits, which `change` relies on, as
    // the closures passed in capture a bare `this`.
    return services->Submit<void>(
        {kind, UserId(), std::move(body)}, [self = shared_from_this(), raw, change] {
            // Requests of an account that signed out since fail as the
            // service's would.
            if (static_cast<ScriptedAuth&>(*raw->GetAuth()).Current() != self)
                Refuse(backend::AuthError::NoSignedInUser);
            change(*raw);
            return std::monostate{};
        });
}

backend::Task<void> ScriptedUser::DeleteAsync() {
    return Request(RequestKind::DeleteUser, "", [this](ScriptedServices& services) {
        auto& accounts = services._accounts;
        std::erase_if(accounts, [&](const auto& a) { return a.info.userId == UserId(); });
        // As the service does: the account's own node goes with it.
        services._tree.Remove("users/" + UserId());
        // From here on, other requests of this user still waiting fail with NoSignedInUser when
        // answered from the model.
        static_cast<ScriptedAuth&>(*services.GetAuth()).SetCurrent(nullptr);
    });
}

backend::Task<void> ScriptedUser::UpdateEmailAsync(const std::string& email) {
    return Request(RequestKind::UpdateEmail, email, [this, email](ScriptedServices& services) {
        if (email.find('@') == std::string::npos) Refuse(backend::AuthError::InvalidEmail);
        auto& accounts = services._accounts;
        // The account's own entry is left out, so setting the address it already has succeeds.
        // Addresses are compared exactly, including case.
        if (std::any_of(accounts.begin(), accounts.end(), [&](const auto& a) {
                return a.info.email == email && a.info.userId != UserId();
            })) {
            Refuse(backend::AuthError::EmailAlreadyInUse);
        }
        for (auto& a : accounts) {
            if (a.info.userId == UserId()) a.info.email = email;
        }
        // Works on a copy of the current info so that its other fields survive SetInfo.
        auto info = Info();
        info.email = email;
        SetInfo(std::move(info));
    });
}

backend::Task<void> ScriptedUser::UpdateUserProfileAsync(const backend::UserProfile& profile) {
    return Request(RequestKind::UpdateProfile, profile.displayName,
                   [this, name = profile.displayName](ScriptedServices& services) {
                       for (auto& a : services._accounts) {
                           if (a.info.userId == UserId()) a.info.displayName = name;
                       }
                       auto info = Info();
                       info.displayName = name;
                       SetInfo(std::move(info));
                   });
}

backend::Task<void> ScriptedUser::UpdatePasswordAsync(const std::string& password) {
    return Request(RequestKind::UpdatePassword, password,
                   [this, password](ScriptedServices& services) {
                       // Tested before the length, because an empty password would otherwise be
                       // reported as weak. Five characters are refused and six are accepted.
                       if (password.empty()) Refuse(backend::AuthError::MissingPassword);
                       if (password.size() < 6) Refuse(backend::AuthError::WeakPassword);
                       for (auto& a : services._accounts) {
                           if (a.info.userId == UserId()) a.secret = password;
                       }
                   });
}

}  // namespace testing_support
