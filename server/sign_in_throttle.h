#pragma once
// Counts failed sign-ins per e-mail: after 10 within 10 minutes, further attempts
// are refused until the oldest failure leaves the window. Kept in the service's
// database, so the limit holds whichever process of a deployment a balancer
// sends each attempt to, and a restart does not forgive.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "server/clock.h"
#include "server/database.h"

namespace server {

class SignInThrottle {
  public:
    static constexpr std::int64_t kMaxFailures = 10;
    static constexpr std::int64_t kWindowMillis = 10 * 60 * 1000;

    explicit SignInThrottle(const Clock& clock);

    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    bool IsBlocked(const std::string& email);
    void RecordFailure(const std::string& email);
    void RecordSuccess(const std::string& email);

  private:
    const Clock& _clock;
    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
