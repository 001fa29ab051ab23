#pragma once
// The engine's unscaled time at the start of the current frame, from the
// first read: a recording on the virtual clock that any thread may read, so
// a file's length follows the frames run, not how fast the machine ran them.
#include <atomic>
#include <cstdint>

#include "platform/engine/frame_loop.h"
#include "platform/engine/time.h"
#include "platform/recorder/recording_clock.h"

namespace testing_support {

class FrameTimeClock : public recorder::RecordingClock {
  public:
    FrameTimeClock() {
        _hook = engine::FrameLoop::Instance().AddStageHook(engine::FrameStage::Input, [this] {
            _now.store(engine::Time::UnscaledTicks().count());
        });
        _now.store(engine::Time::UnscaledTicks().count());
    }
    ~FrameTimeClock() override { engine::FrameLoop::Instance().RemoveStageHook(_hook); }

    std::int64_t Timestamp() override {
        std::int64_t now = _now.load();
        std::int64_t expected = -1;
        _origin.compare_exchange_strong(expected, now);
        return now - _origin.load();
    }

  private:
    engine::FrameLoop::HookId _hook;
    std::atomic<std::int64_t> _now{0};
    std::atomic<std::int64_t> _origin{-1};
};

}  // namespace testing_support
