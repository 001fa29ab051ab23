#pragma once
// The steady system clock, starting at zero when constructed. Paces frames to
// Application::TargetFrameRate() (no pacing when it is not positive).
#include <chrono>

#include "platform/engine/clock.h"

namespace engine {

class RealClock : public Clock {
  public:
    RealClock();

    Ticks Now() const override;
    Ticks NextFrame() override;

  private:
    std::chrono::steady_clock::time_point _origin;
    std::chrono::steady_clock::time_point _lastFrame;
    bool _started = false;
};

}  // namespace engine
