#pragma once
// The development identity provider's accounts and the access tokens it issued
// (kept only as hashes), so that sign-in with a social token can be checked.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

struct SocialUser {
    std::string userId;
    std::string name;
    std::string email;  // "" unless the "email" permission was granted
    std::vector<std::string> granted;
};

struct SocialLogin {
    std::string accessToken;
    SocialUser user;
};

class SocialIdentityStore {
  public:
    static constexpr std::int64_t kTokenMillis = 60LL * 24 * 3600 * 1000;

    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    // Creates the account on first use of its name (names compare without case).
    std::optional<SocialLogin> Login(const std::string& appId, const std::string& account,
                                     const std::vector<std::string>& granted,
                                     std::int64_t nowMillis);
    // The user behind a token issued for `appId` that has not expired.
    std::optional<SocialUser> Verify(const std::string& accessToken, const std::string& appId,
                                     std::int64_t nowMillis);

  private:
    std::optional<std::pair<std::string, std::string>> FindOrCreate(const std::string& account);

    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
