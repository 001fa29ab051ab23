#include "platform/engine/real_clock.h"

#include <thread>

#include "platform/engine/application.h"

namespace engine {

RealClock::RealClock() : _origin(std::chrono::steady_clock::now()), _lastFrame(_origin) {}

Ticks RealClock::Now() const {
    return std::chrono::steady_clock::now() - _origin;
}

Ticks RealClock::NextFrame() {
    int target = Application::TargetFrameRate();
    if (_started && target > 0) {
        auto due = _lastFrame + std::chrono::nanoseconds(1'000'000'000 / target);
        // A frame that ran long does not make the next ones hurry to catch up.
        if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    }
    _started = true;
    _lastFrame = std::chrono::steady_clock::now();
    return _lastFrame - _origin;
}

}  // namespace engine
