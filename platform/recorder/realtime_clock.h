#pragma once
// Real time, from the first read on. Any thread; the first read of any thread
// sets the origin.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "platform/recorder/recording_clock.h"

namespace recorder {

class RealtimeClock : public RecordingClock {
  public:
    std::int64_t Timestamp() override;

  private:
    std::once_flag _started;
    std::chrono::steady_clock::time_point _origin;
};

}  // namespace recorder
