#pragma once
// Accounts over HTTP: sign-up, sign-in with a password or a social token, lookup,
// update, delete and the refresh of ID tokens.
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "server/account_store.h"
#include "server/clock.h"
#include "server/http_routes.h"
#include "server/logger.h"
#include "server/password_hasher.h"
#include "server/session_tokens.h"
#include "server/sign_in_throttle.h"
#include "server/social_identity_store.h"
#include "server/tree_store.h"

namespace server {

// Deleting an account and changing its e-mail or password need a sign-in this recent.
inline constexpr std::int64_t kRecentLoginSeconds = 5 * 60;

struct AccountsApiSetup {
    std::string apiKey;
    std::string socialAppId;
    const Clock& clock;
    const Logger& log;
    AccountStore& accounts;
    SessionTokens& tokens;
    SocialIdentityStore& social;
    TreeStore& tree;
    SignInThrottle& throttle;
};

class AccountsApi {
  public:
    explicit AccountsApi(AccountsApiSetup setup);
    void Register(HttpRoutes& server);

  private:
    using Json = nlohmann::json;
    // Each returns the reply body or replies an error itself and returns null.
    Json SignUp(const Json& request, httplib::Response& res);
    Json SignInWithPassword(const Json& request, httplib::Response& res);
    Json SignInWithIdp(const Json& request, httplib::Response& res);
    Json Lookup(const Json& request, httplib::Response& res);
    Json Update(const Json& request, httplib::Response& res);
    Json Delete(const Json& request, httplib::Response& res);
    Json Refresh(const Json& request, httplib::Response& res);

    std::optional<Account> CallerAccount(const Json& request, httplib::Response& res,
                                         Caller& caller);
    // Gives the account its id and creation time and stores it; on failure the
    // reply already says why.
    bool StoreNewAccount(Account& account, httplib::Response& res);
    Json SessionReply(const Account& account, const std::string& provider, httplib::Response& res);
    Json Profile(const Account& account) const;

    AccountsApiSetup _setup;
    PasswordHasher _hasher;
    std::mutex _updateMutex;  // account updates: read, change, write
};

}  // namespace server
