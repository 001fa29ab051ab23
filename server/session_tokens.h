#pragma once
// ID tokens (signed JWTs, one hour) and refresh tokens (random, kept only as
// hashes) of signed-in users, and the check of an ID token a request carries.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/account_store.h"
#include "server/clock.h"
#include "server/token_signer.h"

namespace server {

inline constexpr std::int64_t kIdTokenSeconds = 3600;

// Who a valid ID token speaks for.
struct Caller {
    std::string uid;
    std::int64_t authTime = 0;  // seconds
    std::string provider;       // "password" or "facebook.com"
};

// UserGone: well signed and unexpired, but its account was deleted or disabled since.
enum class IdTokenCheck { Valid, Invalid, Expired, UserGone };

struct IssuedTokens {
    std::string idToken;
    std::string refreshToken;
};

class SessionTokens {
  public:
    SessionTokens(std::string secret, std::string projectId, const Clock& clock,
                  AccountStore& accounts);

    // A new session signed in now with `provider`.
    std::optional<IssuedTokens> SignIn(const Account& account, const std::string& provider);
    // A new refresh token for an existing session (after a credential change).
    std::optional<std::string> NewRefreshToken(const RefreshGrant& grant);
    std::string IdToken(const Account& account, const RefreshGrant& grant) const;

    // Valid only while signed by us, unexpired, for this project, its account
    // still exists and is enabled, and it was issued since the account's last
    // credential change.
    IdTokenCheck Check(std::string_view idToken, Caller& caller) const;

    std::string Issuer() const;

  private:
    TokenSigner _signer;
    std::string _projectId;
    const Clock& _clock;
    AccountStore& _accounts;
};

}  // namespace server
