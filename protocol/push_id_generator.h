#pragma once
// Push ids: 20 characters that sort in creation order. 8 characters of the
// millisecond time, then 12 random ones; a second id in the same millisecond
// (or after the clock went back) reuses the random part plus one, so one
// generator's ids strictly increase.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>

namespace protocol {

inline constexpr char kPushIdAlphabet[] =
    "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

class PushIdGenerator {
  public:
    // `random` is used (each byte modulo 64) only when the millisecond moved on.
    std::string Next(std::int64_t nowMillis, const std::array<std::uint8_t, 12>& random);

  private:
    std::mutex _mutex;
    std::int64_t _lastMillis = -1;
    std::array<std::uint8_t, 12> _lastRandom{};
};

}  // namespace protocol
