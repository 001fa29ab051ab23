#pragma once
// The clock that stamps a recording's frames and samples, so that picture
// and sound stay together. Read from the main and the audio thread.
#include <cstdint>

namespace recorder {

class RecordingClock {
  public:
    virtual ~RecordingClock() = default;
    // Nanoseconds since the clock's first read.
    virtual std::int64_t Timestamp() = 0;
};

}  // namespace recorder
