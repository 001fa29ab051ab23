/*
 * Keeps accounts, the hashes of their refresh tokens and a per-account "tokens valid since" time
 * in one SQL database. The connection is shared, so each operation holds _mutex while it runs;
 * FindBy and EmailTakenByOther take no lock and count on their caller's. Writes that check before
 * they write, or that touch two tables, run in a Transaction, and every early return leaves it
 * uncommitted. Open must have succeeded before anything else is called, because the other methods
 * use _db unchecked.
 */
#include "server/account_store.h"

namespace server {
namespace {

// Remove deletes from accounts alone and relies on the two ON DELETE CASCADE clauses to clear the
// other tables. The index on local_id serves that and RevokeSessions, which both look tokens up by
// account rather than by hash.
constexpr SchemaStep kAccountSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS accounts (
  local_id TEXT PRIMARY KEY,
  email TEXT UNIQUE,
  password_hash TEXT NOT NULL DEFAULT '',
  display_name TEXT NOT NULL DEFAULT '',
  federated_id TEXT UNIQUE,
  disabled INTEGER NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  last_login_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  local_id TEXT NOT NULL REFERENCES accounts(local_id) ON DELETE CASCADE,
  auth_time BIGINT NOT NULL,
  provider TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS refresh_tokens_by_account ON refresh_tokens(local_id);
CREATE TABLE IF NOT EXISTS tokens_valid_since (
  local_id TEXT PRIMARY KEY REFERENCES accounts(local_id) ON DELETE CASCADE,
  seconds BIGINT NOT NULL
);
)"},
};

// FindBy reads these by position, 0 to 8, so the order here and the indices there must change
// together. The coalesce calls turn a NULL email or federated id back into "", and an account
// without a tokens_valid_since row reads as 0.
constexpr const char* kColumns =
    "local_id, coalesce(email, ''), password_hash, display_name, coalesce(federated_id, ''), "
    "disabled, created_at, last_login_at, coalesce((SELECT seconds FROM tokens_valid_since v "
    "WHERE v.local_id = accounts.local_id), 0)";

// "" is stored as NULL so that UNIQUE applies to real values only.
void BindOptional(Statement& statement, int index, const std::string& value) {
    if (value.empty()) {
        statement.BindNull(index);
    } else {
        statement.Bind(index, value);
    }
}

}  // namespace

bool AccountStore::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "accounts", kAccountSchema, logger, error);
    return _db != nullptr;
}

// The caller holds _mutex and passes a statement that selects kColumns and has one parameter. Only
// the first row is read, which is enough because each finder searches a unique column.
std::optional<Account> AccountStore::FindBy(const char* sql, const std::string& value) {
    auto query = _db->Query(sql);
    query.Bind(1, value);
    if (!query.Step()) return std::nullopt;
    Account account;
    account.localId = query.Text(0);
    account.email = query.Text(1);
    account.passwordHash = query.Text(2);
    account.displayName = query.Text(3);
    account.federatedId = query.Text(4);
    account.disabled = query.Int(5) != 0;
    account.createdAt = query.Int(6);
    account.lastLoginAt = query.Int(7);
    account.tokensValidSince = query.Int(8);
    return account;
}

std::optional<Account> AccountStore::FindById(const std::string& localId) {
    static const std::string sql =
        std::string("SELECT ") + kColumns + " FROM accounts WHERE local_id = ?1";
    std::lock_guard lock(_mutex);
    return FindBy(sql.c_str(), localId);
}

// The address is compared as given, with no trimming or change of case here. An empty one finds
// nobody, since accounts without an email hold NULL, which equals nothing in SQL.
std::optional<Account> AccountStore::FindByEmail(const std::string& email) {
    static const std::string sql =
        std::string("SELECT ") + kColumns + " FROM accounts WHERE email = ?1";
    std::lock_guard lock(_mutex);
    return FindBy(sql.c_str(), email);
}

std::optional<Account> AccountStore::FindByFederatedId(const std::string& federatedId) {
    static const std::string sql =
        std::string("SELECT ") + kColumns + " FROM accounts WHERE federated_id = ?1";
    std::lock_guard lock(_mutex);
    return FindBy(sql.c_str(), federatedId);
}

// Run inside the caller's lock and transaction. The account's own row does not count: if "a1"
// holds an address, Update of "a1" may keep it, while "b2" asking for it gets true. Any number of
// accounts may have no email.
bool AccountStore::EmailTakenByOther(const std::string& email, const std::string& localId) {
    if (email.empty()) return false;
    auto query = _db->Query("SELECT local_id FROM accounts WHERE email = ?1");
    query.Bind(1, email);
    return query.Step() && query.Text(0) != localId;
}

// The email check comes first so that a taken address is reported as EmailExists; a repeated local
// or federated id breaks a constraint in the insert and comes back as Failed. The account's
// tokensValidSince is not stored, so a new account reads back 0.
StoreResult AccountStore::Create(const Account& account) {
    std::lock_guard lock(_mutex);
    Transaction transaction(*_db);
    if (!transaction.Begun()) return StoreResult::Failed;
    if (EmailTakenByOther(account.email, account.localId)) return StoreResult::EmailExists;
    auto insert = _db->Query(
        "INSERT INTO accounts (local_id, email, password_hash, display_name, federated_id, "
        "disabled, created_at, last_login_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.Bind(1, account.localId);
    BindOptional(insert, 2, account.email);
    insert.Bind(3, account.passwordHash).Bind(4, account.displayName);
    BindOptional(insert, 5, account.federatedId);
    insert.Bind(6, std::int64_t{account.disabled}).Bind(7, account.createdAt);
    insert.Bind(8, account.lastLoginAt);
    if (!insert.Run()) return StoreResult::Failed;
    return transaction.Commit() ? StoreResult::Ok : StoreResult::Failed;
}

// Writes only the email, password hash, display name and disabled flag. Changes to the other
// fields of `account` are ignored, and an empty email clears the stored one.
StoreResult AccountStore::Update(const Account& account) {
    std::lock_guard lock(_mutex);
    Transaction transaction(*_db);
    if (!transaction.Begun()) return StoreResult::Failed;
    if (EmailTakenByOther(account.email, account.localId)) return StoreResult::EmailExists;
    auto update = _db->Query(
        "UPDATE accounts SET email = ?2, password_hash = ?3, display_name = ?4, disabled = ?5 "
        "WHERE local_id = ?1");
    update.Bind(1, account.localId);
    BindOptional(update, 2, account.email);
    update.Bind(3, account.passwordHash).Bind(4, account.displayName);
    update.Bind(5, std::int64_t{account.disabled});
    if (!update.Run()) return StoreResult::Failed;
    // An UPDATE that matches no row still runs successfully, so only the count of changed rows
    // reveals an unknown id.
    if (_db->Changes() == 0) return StoreResult::NotFound;
    return transaction.Commit() ? StoreResult::Ok : StoreResult::Failed;
}

// True means that the statement ran, even if no account has this id.
bool AccountStore::TouchLogin(const std::string& localId, std::int64_t millis) {
    std::lock_guard lock(_mutex);
    auto update = _db->Query("UPDATE accounts SET last_login_at = ?2 WHERE local_id = ?1");
    update.Bind(1, localId).Bind(2, millis);
    return update.Run();
}

bool AccountStore::Remove(const std::string& localId) {
    std::lock_guard lock(_mutex);
    auto remove = _db->Query("DELETE FROM accounts WHERE local_id = ?1");
    remove.Bind(1, localId);
    // Changes() refers to the statement just run, so it is read after Run. Removing the same id
    // twice gives true, then false.
    return remove.Run() && _db->Changes() > 0;
}

// Takes a hash already made by the caller; nothing is hashed here. The hash is the primary key, so
// adding the same one again fails.
bool AccountStore::AddRefreshToken(const std::string& tokenHash, const RefreshGrant& grant) {
    std::lock_guard lock(_mutex);
    auto insert = _db->Query(
        "INSERT INTO refresh_tokens (token_hash, local_id, auth_time, provider) "
        "VALUES (?1, ?2, ?3, ?4)");
    insert.Bind(1, tokenHash).Bind(2, grant.localId).Bind(3, grant.authTime);
    insert.Bind(4, grant.provider);
    return insert.Run();
}

// The lookup leaves the row in place: a grant stays until RevokeSessions or the removal of its
// account deletes it.
std::optional<RefreshGrant> AccountStore::FindRefreshToken(const std::string& tokenHash) {
    std::lock_guard lock(_mutex);
    auto query = _db->Query(
        "SELECT local_id, auth_time, provider FROM refresh_tokens WHERE token_hash = ?1");
    query.Bind(1, tokenHash);
    if (!query.Step()) return std::nullopt;
    return RefreshGrant{query.Text(0), query.Int(1), query.Text(2)};
}

// Deletes the account's refresh tokens except the one kept, and records `validSince`, which the
// finders return as tokensValidSince. A `keepTokenHash` that matches no row keeps none.
bool AccountStore::RevokeSessions(const std::string& localId, const std::string& keepTokenHash,
                                  std::int64_t validSince) {
    std::lock_guard lock(_mutex);
    Transaction transaction(*_db);
    if (!transaction.Begun()) return false;
    auto remove = _db->Query("DELETE FROM refresh_tokens WHERE local_id = ?1 AND token_hash <> ?2");
    remove.Bind(1, localId).Bind(2, keepTokenHash);
    // One row per account: the first call inserts it and later ones overwrite it, so 1000 followed
    // by 2000 leaves 2000.
    auto since = _db->Query(
        "INSERT INTO tokens_valid_since (local_id, seconds) VALUES (?1, ?2) "
        "ON CONFLICT (local_id) DO UPDATE SET seconds = excluded.seconds");
    since.Bind(1, localId).Bind(2, validSince);
    // The && chain stops at the first failure, so Commit is reached only when both statements ran,
    // and the deletion and the new time take effect together.
    return remove.Run() && since.Run() && transaction.Commit();
}

}  // namespace server
