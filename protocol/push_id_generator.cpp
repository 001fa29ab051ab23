/*
 * Builds each id from a remembered time and twelve remembered base-64 digits, both guarded by one
 * lock.
 */
#include "protocol/push_id_generator.h"

namespace protocol {

std::string PushIdGenerator::Next(std::int64_t nowMillis,
                                  const std::array<std::uint8_t, 12>& random) {
    std::lock_guard lock(_mutex);
    if (nowMillis > _lastMillis) {
        _lastMillis = nowMillis;
        for (std::size_t i = 0; i < random.size(); ++i) _lastRandom[i] = random[i] & 63;
    } else {
        // Adds one with carry, last digit lowest: an ending of 5, 63 becomes 6, 0.
        std::size_t i = _lastRandom.size();
        while (i > 0 && _lastRandom[i - 1] == 63) _lastRandom[--i] = 0;
        // All 12 digits overflowing would need 2^72 ids in one millisecond.
        if (i > 0) ++_lastRandom[i - 1];
    }
    std::string id(20, '-');
    // The remembered time, not nowMillis, which may be older.
    std::int64_t time = _lastMillis;
    for (int i = 7; i >= 0; --i) {
        // Filled from the right: 65 gives digits 1 and 1, so "------00".
        id[static_cast<std::size_t>(i)] = kPushIdAlphabet[time % 64];
        time /= 64;
    }
    for (std::size_t i = 0; i < _lastRandom.size(); ++i) {
        id[8 + i] = kPushIdAlphabet[_lastRandom[i]];
    }
    return id;
}

}  // namespace protocol
