/*
 * Keeps social accounts and the access tokens issued for them in one database, and tells which
 * user a presented token stands for. Open has to succeed first, since the other calls use _db
 * without a check. Login finds or creates the account and stores a new token's hash with its app,
 * permissions and expiry; Verify hashes a presented token and joins that row back to its account.
 * Both build their user through MakeUser, and _mutex lets one call at a time use the connection.
 */
#include "server/social_identity_store.h"

#include "server/crypto.h"
#include "server/email_address.h"

namespace server {
namespace {

// A time in milliseconds such as 1700000000000 does not fit PostgreSQL's 32-bit INTEGER, hence
// BIGINT. The UNIQUE user_id lets the join in Verify give at most one row per token.
constexpr SchemaStep kSocialIdentitySchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS social_accounts (
  key TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  user_id TEXT NOT NULL UNIQUE
);
CREATE TABLE IF NOT EXISTS social_tokens (
  token_hash TEXT PRIMARY KEY,
  user_id TEXT NOT NULL,
  app_id TEXT NOT NULL,
  granted TEXT NOT NULL,
  expires_at BIGINT NOT NULL
);
)"},
};

// Permissions must hold no comma, since SplitGranted cuts at each one. An empty list becomes ""
// and comes back as an empty list.
std::string JoinGranted(const std::vector<std::string>& granted) {
    std::string joined;
    for (const auto& permission : granted) joined += (joined.empty() ? "" : ",") + permission;
    return joined;
}

std::vector<std::string> SplitGranted(const std::string& joined) {
    std::vector<std::string> granted;
    std::size_t start = 0;
    while (start < joined.size()) {
        auto comma = joined.find(',', start);
        if (comma == std::string::npos) comma = joined.size();
        granted.push_back(joined.substr(start, comma - start));
        // For "a,b" the start goes 0, 2, 4, and 4 is past the size of 3, which ends the loop.
        start = comma + 1;
    }
    return granted;
}

// "Ann Lee" -> "ann.lee": what may stand before the "@".
std::string MailboxOf(const std::string& name) {
    // Normalizing comes first because the loop below keeps only lower-case letters and would turn
    // capitals into dots.
    std::string mailbox = NormalizeEmail(name);
    for (char& c : mailbox) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) c = '.';
    }
    return mailbox;
}

SocialUser MakeUser(std::string userId, std::string name, std::vector<std::string> granted) {
    SocialUser user{std::move(userId), std::move(name), "", std::move(granted)};
    // Reads the fields of `user`, as the parameters have been moved from by now.
    for (const auto& permission : user.granted) {
        if (permission == "email") user.email = MailboxOf(user.name) + "@example.test";
    }
    return user;
}

}  // namespace

bool SocialIdentityStore::Open(const std::string& database, const Logger& logger,
                               std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "social_identities", kSocialIdentitySchema, logger, error);
    return _db != nullptr;
}

// (user id, display name) of the account, made when it is new.
std::optional<std::pair<std::string, std::string>> SocialIdentityStore::FindOrCreate(
    const std::string& account) {
    // Only the key is compared; the name column keeps the spelling of the first login, so after
    // "Ann" a login as "ANN" gets "Ann" back.
    std::string key = NormalizeEmail(account);
    {
        auto query = _db->Query("SELECT user_id, name FROM social_accounts WHERE key = ?1");
        query.Bind(1, key);
        if (query.Step()) return std::pair{query.Text(0), query.Text(1)};
        // A failed read must not pass for "no such account" and lead to an insert.
        if (query.Failed()) return std::nullopt;
    }
    std::string userId = RandomDigits(16);
    auto insert =
        _db->Query("INSERT INTO social_accounts (key, name, user_id) VALUES (?1, ?2, ?3)");
    insert.Bind(1, key).Bind(2, account).Bind(3, userId);
    if (!insert.Run()) return std::nullopt;
    return std::pair{userId, account};
}

std::optional<SocialLogin> SocialIdentityStore::Login(const std::string& appId,
                                                      const std::string& account,
                                                      const std::vector<std::string>& granted,
                                                      std::int64_t nowMillis) {
    std::lock_guard lock(_mutex);
    // Covers the account and its token together: an early return below leaves without a commit, so
    // a new account is not kept when its token could not be stored.
    Transaction transaction(*_db);
    if (!transaction.Begun()) return std::nullopt;
    auto found = FindOrCreate(account);
    if (!found) return std::nullopt;
    // A token whose expiry equals the current time is expired here and in Verify alike. Rows are
    // purged only at a login, so Verify still has to compare the time itself.
    auto purge = _db->Query("DELETE FROM social_tokens WHERE expires_at <= ?1");
    purge.Bind(1, nowMillis);
    if (!purge.Run()) return std::nullopt;
    std::string token = RandomBase64Url(32);
    auto insert = _db->Query(
        "INSERT INTO social_tokens (token_hash, user_id, app_id, granted, expires_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5)");
    insert.Bind(1, HashSecret(token)).Bind(2, found->first).Bind(3, appId);
    insert.Bind(4, JoinGranted(granted)).Bind(5, nowMillis + kTokenMillis);
    if (!insert.Run() || !transaction.Commit()) return std::nullopt;
    return SocialLogin{token, MakeUser(found->first, found->second, granted)};
}

std::optional<SocialUser> SocialIdentityStore::Verify(const std::string& accessToken,
                                                      const std::string& appId,
                                                      std::int64_t nowMillis) {
    std::lock_guard lock(_mutex);
    auto query = _db->Query(
        "SELECT t.user_id, a.name, t.granted FROM social_tokens t "
        "JOIN social_accounts a ON a.user_id = t.user_id "
        "WHERE t.token_hash = ?1 AND t.app_id = ?2 AND t.expires_at > ?3");
    // An unknown token, another app's token, an expired one and a failed query all end in the same
    // empty result.
    query.Bind(1, HashSecret(accessToken)).Bind(2, appId).Bind(3, nowMillis);
    if (!query.Step()) return std::nullopt;
    return MakeUser(query.Text(0), query.Text(1), SplitGranted(query.Text(2)));
}

}  // namespace server
