#pragma once
// The service's time. Token expiry, sign-in throttling, the recent-login rule and
// message retention all read it, so tests move a manual clock instead of sleeping.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace server {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
  public:
    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;

    std::int64_t NowSeconds() const;
    std::int64_t NowMillis() const;
};

class SystemClock : public Clock {
  public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

// Starts at a fixed, realistic date and moves only when told to; safe across threads.
class ManualClock : public Clock {
  public:
    ManualClock();
    TimePoint Now() const override;
    void Advance(std::chrono::milliseconds step);

  private:
    std::atomic<std::int64_t> _millis;
};

std::int64_t ToMillis(TimePoint time);
// "2024-05-01T12:00:00.123Z"
std::string FormatRfc3339(std::int64_t millis);

}  // namespace server
