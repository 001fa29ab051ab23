/*
 * Derives seconds and milliseconds since the epoch from whatever Now a clock provides, and formats
 * such times in UTC.
 */
#include "server/clock.h"

#include <cstdio>
#include <ctime>

namespace server {

std::int64_t ToMillis(TimePoint time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

std::int64_t Clock::NowSeconds() const {
    return NowMillis() / 1000;
}

std::int64_t Clock::NowMillis() const {
    return ToMillis(Now());
}

ManualClock::ManualClock() : _millis(1714564800000) {}  // 2024-05-01T12:00:00Z

TimePoint ManualClock::Now() const {
    return TimePoint(std::chrono::milliseconds(_millis.load()));
}

void ManualClock::Advance(std::chrono::milliseconds step) {
    // The addition is atomic, so steps made by several threads at once all count.
    _millis += step.count();
}

std::string FormatRfc3339(std::int64_t millis) {
    // For example, 1714564800123 splits into 1714564800 seconds for gmtime_r and a remainder of
    // 123 for the three digits after the point.
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(millis % 1000));
    return text;
}

}  // namespace server
