#pragma once
// A recorder that keeps what it is given, and clocks the tests control.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/main_thread_queue.h"
#include "platform/engine/time.h"
#include "platform/recorder/media_recorder.h"
#include "platform/recorder/recording_clock.h"
#include "tests/support/recording/frame_time_clock.h"

namespace testing_support {

class FakeRecorder : public recorder::MediaRecorder {
  public:
    struct Frame {
        std::int64_t timestamp;
        std::int64_t frameCount;  // the engine's frame it came in
        std::vector<std::uint8_t> pixels;
    };

    FakeRecorder(recorder::FrameSize size, std::function<void(const std::string&)> completion)
        : _size(size), _completion(std::move(completion)) {}

    recorder::FrameSize GetFrameSize() const override { return _size; }
    void CommitFrame(std::span<const std::uint8_t> pixels, std::int64_t timestamp) override {
        frames.push_back({timestamp, engine::Time::FrameCount(), {pixels.begin(), pixels.end()}});
    }
    void CommitSamples(std::span<const float> samples, std::int64_t timestamp) override {
        std::lock_guard lock(_mutex);
        _blockSizes.push_back(samples.size());
        _sampleTimestamps.push_back(timestamp);
    }
    // As the real one: the file is reported later, on the main thread.
    void FinishWriting() override {
        ++finishCalls;
        engine::MainThreadQueue::Instance().Post([completion = _completion] {
            if (completion) completion("/data/recordings/fake.mp4");
        });
    }

    std::vector<std::size_t> BlockSizes() const {
        std::lock_guard lock(_mutex);
        return _blockSizes;
    }

    std::vector<Frame> frames;
    int finishCalls = 0;

  private:
    recorder::FrameSize _size;
    std::function<void(const std::string&)> _completion;
    mutable std::mutex _mutex;
    std::vector<std::size_t> _blockSizes;
    std::vector<std::int64_t> _sampleTimestamps;
};

// One millisecond further at every read, unlike frame time.
class StepClock : public recorder::RecordingClock {
  public:
    std::int64_t Timestamp() override { return ++_reads * 1'000'000; }

  private:
    std::atomic<std::int64_t> _reads{0};
};

}  // namespace testing_support
