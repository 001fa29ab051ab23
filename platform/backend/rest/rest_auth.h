#pragma once
// Accounts over the REST protocol: sign-up, sign-in (password or a social
// network's token), the session's tokens (refreshed before they run out) and
// the signed-in user's account requests.
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/backend/auth.h"
#include "platform/backend/rest/endpoints.h"
#include "platform/backend/rest/session_file.h"

namespace backend {

class RestUser;

class RestAuth : public Auth {
  public:
    // `sessionFile` keeps the session across runs; empty: this run only.
    RestAuth(std::shared_ptr<const Endpoints> endpoints, std::filesystem::path sessionFile);

    // Once, after construction: signs in the session kept by an earlier run
    // (no request; its ID token is renewed at the first request that needs one).
    void RestoreSession();

    Task<std::shared_ptr<User>> CreateUserWithEmailAndPasswordAsync(
        const std::string& email, const std::string& password) override;
    Task<std::shared_ptr<User>> SignInWithEmailAndPasswordAsync(
        const std::string& email, const std::string& password) override;
    Task<std::shared_ptr<User>> SignInWithCredentialAsync(const Credential& credential) override;
    void SignOut() override;

    // An ID token of the signed-in user good for at least another minute
    // (refreshed when needed); "" when nobody is signed in. Any thread.
    Task<std::string> FreshIdToken();

  private:
    friend class RestUser;
    using Clock = std::chrono::steady_clock;

    // `call` is the accounts call after "/v1/accounts:".
    std::string AccountsUrl(const std::string& call) const;
    Task<std::shared_ptr<User>> SignIn(const std::string& call, const nlohmann::json& body,
                                       std::string providerId);
    // Takes the tokens and the account of a sign-in answer as the session.
    std::shared_ptr<User> Adopt(const nlohmann::json& answer, std::string providerId);
    // A request of `user` with its ID token; fails with NoSignedInUser when
    // `user` is no longer the signed-in one. Completes with the answer.
    Task<nlohmann::json> UserCall(const RestUser* user, const std::string& call,
                                  nlohmann::json body);
    // Keeps the fields of an update answer; the state notification does not follow.
    void AdoptUpdate(const RestUser* user, const nlohmann::json& answer);
    void EndSession(const RestUser* user);
    // Ends the session if it still holds `refreshToken`.
    void EndSessionOf(const std::string& refreshToken);
    // With _mutex held; reports the signed-out state.
    void ClearLocked();
    void SaveLocked();

    std::shared_ptr<const Endpoints> _endpoints;
    SessionFile _sessionFile;
    mutable std::mutex _mutex;
    std::shared_ptr<RestUser> _user;
    std::string _idToken;
    std::string _refreshToken;
    Clock::time_point _expires;
};

}  // namespace backend
