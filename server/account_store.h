#pragma once
// Accounts and their refresh tokens in the database. E-mails are kept in lower case;
// passwords only as argon2id strings; refresh tokens only as hashes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/database.h"

namespace server {

struct Account {
    std::string localId;
    std::string email;         // "" when the account has none
    std::string passwordHash;  // "" for accounts that only sign in through a provider
    std::string displayName;
    std::string federatedId;  // the social provider's user id, "" when not linked
    bool disabled = false;
    std::int64_t createdAt = 0;    // milliseconds
    std::int64_t lastLoginAt = 0;  // milliseconds
    // ID tokens issued before this (seconds) are refused: the last credential change.
    std::int64_t tokensValidSince = 0;
};

struct RefreshGrant {
    std::string localId;
    std::int64_t authTime = 0;  // seconds
    std::string provider;
};

enum class StoreResult { Ok, EmailExists, NotFound, Failed };

class AccountStore {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    std::optional<Account> FindById(const std::string& localId);
    std::optional<Account> FindByEmail(const std::string& email);
    std::optional<Account> FindByFederatedId(const std::string& federatedId);

    StoreResult Create(const Account& account);
    // Writes e-mail, password hash, display name and disabled flag of an existing account.
    StoreResult Update(const Account& account);
    bool TouchLogin(const std::string& localId, std::int64_t millis);
    bool Remove(const std::string& localId);

    bool AddRefreshToken(const std::string& tokenHash, const RefreshGrant& grant);
    std::optional<RefreshGrant> FindRefreshToken(const std::string& tokenHash);
    // Signs out every other session of the account (after a credential change):
    // their refresh tokens go, and ID tokens issued before `validSince` no longer count.
    bool RevokeSessions(const std::string& localId, const std::string& keepTokenHash,
                        std::int64_t validSince);

  private:
    std::optional<Account> FindBy(const char* sql, const std::string& value);
    bool EmailTakenByOther(const std::string& email, const std::string& localId);

    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
