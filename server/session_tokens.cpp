#include "server/session_tokens.h"

#include <nlohmann/json.hpp>

#include "server/crypto.h"
#include "server/json_fields.h"

namespace server {
namespace {

std::optional<std::int64_t> GetInt(const nlohmann::json& claims, const char* key) {
    auto found = claims.find(key);
    if (found == claims.end() || !found->is_number_integer()) return std::nullopt;
    return found->get<std::int64_t>();
}

}  // namespace

SessionTokens::SessionTokens(std::string secret, std::string projectId, const Clock& clock,
                             AccountStore& accounts)
    : _signer(std::move(secret)),
      _projectId(std::move(projectId)),
      _clock(clock),
      _accounts(accounts) {}

std::string SessionTokens::Issuer() const {
    return "https://securetoken.google.com/" + _projectId;
}

std::optional<IssuedTokens> SessionTokens::SignIn(const Account& account,
                                                  const std::string& provider) {
    RefreshGrant grant{account.localId, _clock.NowSeconds(), provider};
    auto refresh = NewRefreshToken(grant);
    if (!refresh) return std::nullopt;
    return IssuedTokens{IdToken(account, grant), *refresh};
}

std::optional<std::string> SessionTokens::NewRefreshToken(const RefreshGrant& grant) {
    std::string token = RandomBase64Url(32);
    if (!_accounts.AddRefreshToken(HashSecret(token), grant)) return std::nullopt;
    return token;
}

std::string SessionTokens::IdToken(const Account& account, const RefreshGrant& grant) const {
    std::int64_t now = _clock.NowSeconds();
    nlohmann::json identities = nlohmann::json::object();
    if (!account.federatedId.empty()) identities["facebook.com"] = {account.federatedId};
    if (!account.email.empty()) identities["email"] = {account.email};
    nlohmann::json claims = {
        {"iss", Issuer()},
        {"aud", _projectId},
        {"auth_time", grant.authTime},
        {"user_id", account.localId},
        {"sub", account.localId},
        {"iat", now},
        {"exp", now + kIdTokenSeconds},
        {"email_verified", false},
        {"firebase", {{"identities", identities}, {"sign_in_provider", grant.provider}}},
    };
    if (!account.email.empty()) claims["email"] = account.email;
    if (!account.displayName.empty()) claims["name"] = account.displayName;
    return _signer.Sign(claims);
}

IdTokenCheck SessionTokens::Check(std::string_view idToken, Caller& caller) const {
    auto claims = _signer.Verify(idToken);
    if (!claims) return IdTokenCheck::Invalid;
    auto exp = GetInt(*claims, "exp");
    auto issued = GetInt(*claims, "iat");
    auto authTime = GetInt(*claims, "auth_time");
    auto uid = GetString(*claims, "user_id");
    const auto* firebase = GetObject(*claims, "firebase");
    if (!exp || !issued || !authTime || !uid || uid->empty() || !firebase ||
        GetString(*claims, "iss") != Issuer() || GetString(*claims, "aud") != _projectId) {
        return IdTokenCheck::Invalid;
    }
    if (*exp <= _clock.NowSeconds()) return IdTokenCheck::Expired;
    caller.uid = *uid;
    caller.authTime = *authTime;
    caller.provider = GetString(*firebase, "sign_in_provider").value_or("");
    auto account = _accounts.FindById(*uid);
    if (!account || account->disabled) return IdTokenCheck::UserGone;
    return *issued >= account->tokensValidSince ? IdTokenCheck::Valid : IdTokenCheck::Invalid;
}

}  // namespace server
