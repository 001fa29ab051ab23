// The device of machines without sound (CI, headless runs): a thread that
// mixes one block whenever frame time has moved a block further, so sources
// play, videos keep their audio clock and block handlers run on an audio
// thread exactly as with a sound card.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_output.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/time.h"

namespace engine::detail {
namespace {

class NullAudioDevice : public AudioDevice {
  public:
    NullAudioDevice() {
        _hook = FrameLoop::Instance().AddStageHook(FrameStage::Input, [this] { CatchUp(); });
        _thread = std::thread([this] { Run(); });
    }

    ~NullAudioDevice() override {
        FrameLoop::Instance().RemoveStageHook(_hook);
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        _thread.join();
    }

    std::string Name() const override { return "null"; }
    std::int64_t MixedFrames() const override { return _mixed.load(); }

  private:
    static constexpr int kBlock = AudioOutput::BlockFrames();

    // Main thread, at the start of a frame: what is due by now gets mixed
    // before the frame goes on.
    void CatchUp() {
        // Whole milliseconds first, so the product fits in 64 bits for years.
        const std::int64_t nanoseconds = Time::UnscaledTicks().count();
        const std::int64_t rate = AudioOutput::OutputSampleRate();
        const std::int64_t due =
            nanoseconds / 1'000'000 * rate / 1000 + nanoseconds % 1'000'000 * rate / 1'000'000'000;
        std::unique_lock lock(_mutex);
        _due = std::max(_due, due / kBlock * kBlock);
        _changed.notify_all();
        _changed.wait(lock, [this] { return _mixed.load() >= _due || _stopping; });
    }

    void Run() {
        std::vector<float> block(static_cast<std::size_t>(kBlock) * AudioOutput::Channels());
        std::unique_lock lock(_mutex);
        while (true) {
            _changed.wait(lock, [this] { return _stopping || _mixed.load() < _due; });
            if (_stopping) return;
            lock.unlock();
            AudioMixer::Instance().Mix(block, AudioOutput::Channels(),
                                       AudioOutput::OutputSampleRate());
            lock.lock();
            _mixed += kBlock;
            _changed.notify_all();
        }
    }

    FrameLoop::HookId _hook;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::int64_t _due = 0;
    std::atomic<std::int64_t> _mixed{0};
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenNullAudioDevice() {
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine::detail
