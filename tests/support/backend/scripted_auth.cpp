/*
 * Turns sign-up and sign-in calls into requests to the scripted services, each carrying a function
 * that checks the input against the account list when the request is completed from the model.
 * Refusals leave that function as exceptions; success ends in SetCurrent, which replaces the
 * current user and posts the change. Because the checks run at completion, they see the accounts
 * as they are then, not as they were at the call. Sign-out skips the request queue and takes
 * effect at once.
 */
#include "tests/support/backend/scripted_auth.h"

#include <algorithm>

#include "platform/backend/auth_error.h"
#include "platform/backend/service_exception.h"
#include "protocol/password_rule.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/backend/scripted_user.h"

namespace testing_support {
namespace {

// Does not return, so callers may go on to use what they have just checked, such as a found
// iterator, without an else branch.
[[noreturn]] void Refuse(backend::AuthError error) {
    throw backend::ServiceException(static_cast<int>(error), backend::AuthErrorText(error));
}

// The empty case comes first so that it is reported as MissingPassword; the length rule would
// otherwise get to judge it.
void CheckNewPassword(const std::string& password) {
    if (password.empty()) Refuse(backend::AuthError::MissingPassword);
    if (!protocol::IsLongEnoughPassword(password)) Refuse(backend::AuthError::WeakPassword);
}

// The service keeps and compares addresses in lower case.
std::string Lowered(std::string email) {
    for (char& c : email) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return email;
}

}  // namespace

// Builds a new user object on each call with an account, even for the one already signed in, so
// earlier pointers do not become the current user again.
std::shared_ptr<backend::User> ScriptedAuth::SetCurrent(const backend::UserInfo* info) {
    _current = info ? std::make_shared<ScriptedUser>(_services, *info) : nullptr;
    PostStateChanged(_current);
    return _current;
}

backend::Task<std::shared_ptr<backend::User>> ScriptedAuth::CreateUserWithEmailAndPasswordAsync(
    const std::string& email, const std::string& password) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<std::shared_ptr<backend::User>>();
    auto* raw = services.get();
    return services->Submit<std::shared_ptr<backend::User>>(
        {RequestKind::CreateUser, email, password}, [this, raw, email, password] {
            // An empty address has no '@' either, so it must be caught before the next check to be
            // told apart from a malformed one.
            if (email.empty()) Refuse(backend::AuthError::MissingEmail);
            if (email.find('@') == std::string::npos) Refuse(backend::AuthError::InvalidEmail);
            CheckNewPassword(password);
            const auto& accounts = raw->Accounts();
            // The provider is not compared here: an address held by an account of another provider
            // is taken as well.
            if (std::any_of(accounts.begin(), accounts.end(),
                            [&](const auto& a) { return a.info.email == Lowered(email); })) {
                Refuse(backend::AuthError::EmailAlreadyInUse);
            }
            // AddAccount fills in the empty user id and returns the completed info, which is what
            // gets signed in.
            auto info = raw->AddAccount({"", "", Lowered(email), "password"}, password);
            return SetCurrent(&info);
        });
}

backend::Task<std::shared_ptr<backend::User>> ScriptedAuth::SignInWithEmailAndPasswordAsync(
    const std::string& email, const std::string& password) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<std::shared_ptr<backend::User>>();
    auto* raw = services.get();
    return services->Submit<std::shared_ptr<backend::User>>(
        {RequestKind::SignInWithPassword, email, password}, [this, raw, email, password] {
            if (email.empty()) Refuse(backend::AuthError::MissingEmail);
            if (password.empty()) Refuse(backend::AuthError::MissingPassword);
            const auto& accounts = raw->Accounts();
            // Only password accounts match, so an address known just through another provider ends
            // in UserNotFound.
            auto it = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) {
                return a.info.providerId == "password" && a.info.email == Lowered(email);
            });
            if (it == accounts.end()) Refuse(backend::AuthError::UserNotFound);
            if (it->secret != password) Refuse(backend::AuthError::WrongPassword);
            // A copy, so that SetCurrent does not work on an element of the account list, which
            // can move when accounts are added.
            auto info = it->info;
            return SetCurrent(&info);
        });
}

backend::Task<std::shared_ptr<backend::User>> ScriptedAuth::SignInWithCredentialAsync(
    const backend::Credential& credential) {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<std::shared_ptr<backend::User>>();
    auto* raw = services.get();
    return services->Submit<std::shared_ptr<backend::User>>(
        {RequestKind::SignInWithCredential, credential.providerId, credential.accessToken},
        [this, raw, credential] {
            if (credential.accessToken.empty()) Refuse(backend::AuthError::InvalidCredential);
            const auto& accounts = raw->Accounts();
            // For these accounts the stored secret is the access token, so the same provider with
            // a different token is a different account.
            auto it = std::find_if(accounts.begin(), accounts.end(), [&](const auto& a) {
                return a.info.providerId == credential.providerId &&
                       a.secret == credential.accessToken;
            });
            // The first sign-in with a provider's token makes the account.
            auto info = it != accounts.end() ? it->info
                                             : raw->AddAccount({"", "", "", credential.providerId},
                                                               credential.accessToken);
            return SetCurrent(&info);
        });
}

void ScriptedAuth::SignOut() {
    SetCurrent(nullptr);
}

}  // namespace testing_support
