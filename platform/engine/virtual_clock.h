#pragma once
// Advances by a fixed step per frame and never waits. Frame k starts at
// k * step exactly: the step is kept as a fraction (one second over the frame
// rate), so 60 frames at 60 per second are exactly one second.
#include <cstdint>

#include "platform/engine/clock.h"

namespace engine {

class VirtualClock : public Clock {
  public:
    explicit VirtualClock(int framesPerSecond = 60);

    Ticks Now() const override { return _now; }
    Ticks NextFrame() override;

  private:
    std::int64_t _framesPerSecond;
    std::int64_t _frames = 0;  // frames started
    Ticks _now{0};
};

}  // namespace engine
