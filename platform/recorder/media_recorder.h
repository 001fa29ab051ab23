#pragma once
// What a recording is written through. The MP4 recorder is the real one;
// tests substitute a fake. Frames come from the main thread, samples from the
// audio thread, interleaved in any order.
#include <cstdint>
#include <span>

namespace recorder {

struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize&) const = default;
};

class MediaRecorder {
  public:
    virtual ~MediaRecorder() = default;

    // The size passed at creation; frames must be exactly this size.
    virtual FrameSize GetFrameSize() const = 0;
    // Main thread. Width x height 8-bit RGBA pixels, rows from the bottom of
    // the image upwards (as the engine stores textures). Copied before the
    // call returns; `timestamp` is nanoseconds on the recording's clock.
    virtual void CommitFrame(std::span<const std::uint8_t> pixels, std::int64_t timestamp) = 0;
    // Any thread. Interleaved float samples of the channel count given at
    // creation; copied before the call returns.
    virtual void CommitSamples(std::span<const float> samples, std::int64_t timestamp) = 0;
    // Main thread. Ends the recording; the completion reports the file later.
    // Commits after this are ignored.
    virtual void FinishWriting() = 0;
};

}  // namespace recorder
