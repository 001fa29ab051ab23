#pragma once
// Stamps a recording with the engine's unscaled frame time instead of the
// wall's, so a recording made on the virtual clock lasts what its frames say
// on any machine, picture and sound alike. The main thread reads the frame
// time; other threads (the microphone's blocks) get what it read last.
#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/recorder/recording_clock.h"

namespace quillora {

class FrameTimeClock : public recorder::RecordingClock {
  public:
    // On the main thread.
    FrameTimeClock();
    std::int64_t Timestamp() override;

  private:
    const std::thread::id _mainThread;
    const std::int64_t _origin;
    std::atomic<std::int64_t> _latest{0};
};

}  // namespace quillora
