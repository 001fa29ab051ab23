/*
 * Derives each frame's time from the frame count, so rounding down to whole ticks never adds up.
 */
#include "platform/engine/virtual_clock.h"

#include <algorithm>

namespace engine {

VirtualClock::VirtualClock(int framesPerSecond) : _framesPerSecond(std::max(1, framesPerSecond)) {}

Ticks VirtualClock::NextFrame() {
    _now = Ticks(_frames * std::int64_t{1'000'000'000} / _framesPerSecond);
    ++_frames;
    return _now;
}

}  // namespace engine
