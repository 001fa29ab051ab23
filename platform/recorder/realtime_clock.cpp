/*
 * Reads nanoseconds from the steady clock, which never runs backwards; call_once makes concurrent
 * first readers share one origin.
 */
#include "platform/recorder/realtime_clock.h"

namespace recorder {

std::int64_t RealtimeClock::Timestamp() {
    std::call_once(_started, [this] { _origin = std::chrono::steady_clock::now(); });
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                _origin)
        .count();
}

}  // namespace recorder
