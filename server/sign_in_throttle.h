#pragma once
// Counts failed sign-ins per e-mail: after 10 within 10 minutes, further attempts
// are refused until the oldest failure leaves the window. Kept in memory: a
// restart of the service forgives, which an attacker cannot cause.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "server/clock.h"

namespace server {

class SignInThrottle {
  public:
    static constexpr std::size_t kMaxFailures = 10;
    static constexpr std::int64_t kWindowMillis = 10 * 60 * 1000;

    explicit SignInThrottle(const Clock& clock);

    bool IsBlocked(const std::string& email);
    void RecordFailure(const std::string& email);
    void RecordSuccess(const std::string& email);

  private:
    void Expire(std::deque<std::int64_t>& failures, std::int64_t now) const;
    // Forgets addresses whose failures all left the window, oldest first, so
    // that each failure is looked at once more and no sweep grows with the map.
    void ExpireOldest(std::int64_t now);

    const Clock& _clock;
    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<std::int64_t>> _failures;
    std::deque<std::pair<std::int64_t, std::string>> _byAge;
};

}  // namespace server
