#pragma once
// The one source of time for the frame loop: a real clock in the apps, a
// virtual clock in tests. Time is integer nanoseconds; floats only at the edge.
#include <chrono>

namespace engine {

using Ticks = std::chrono::nanoseconds;

class Clock {
  public:
    virtual ~Clock() = default;
    // Reading now, from the clock's own origin.
    virtual Ticks Now() const = 0;
    // Called once at the start of every frame: waits if the clock paces frames,
    // and returns the frame's start time.
    virtual Ticks NextFrame() = 0;
};

}  // namespace engine
