/*
 * Records pictures and sound into an MP4 file on an encoding thread of its own. Commits copy their
 * data into recycled buffers and queue them under one mutex; the thread takes frames and sound
 * blocks in time order and feeds the encoder with the lock released. The first frame's timestamp
 * is the zero point for both tracks. The encoder writes to a temporary file, which gets its final
 * name only after a finish without failure, and the completion is then posted to the main thread.
 * Destroying the recorder without finishing discards the recording and calls no completion.
 */
#include "platform/recorder/mp4_recorder.h"

#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/recorder/mp4_encoder.h"

namespace recorder {
namespace {

constexpr double kNanosPerSecond = 1e9;

// Called from the constructor, so the name carries the UTC time the recording was set up, not when
// it ended.
std::string StartTimeName() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "recording-%Y%m%d-%H%M%S", &utc);
    return text;
}

// A hard link fails instead of replacing, so two recordings of the same second
// never overwrite each other.
std::filesystem::path PublishUnder(const std::filesystem::path& temporary,
                                   const std::filesystem::path& folder, const std::string& stem) {
    // The first try has no suffix, later ones run from "-2" to "-999". Only a taken name leads to
    // another try; other errors throw.
    for (int n = 1; n < 1000; ++n) {
        auto name = n == 1 ? stem + ".mp4" : fmt::format("{}-{}.mp4", stem, n);
        auto target = folder / name;
        // Hard links work only within one filesystem, which is why the temporary file is made in
        // the destination folder.
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return target;
        }
        if (errno != EEXIST)
            throw std::runtime_error("publishing the file: " + std::string(std::strerror(errno)));
    }
    throw std::runtime_error("publishing the file: no free name");
}

std::filesystem::path MakeTemporaryFile(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::string pattern = (folder / ".recording-XXXXXX").string();
    // mkstemp fills in the X's in place, so `pattern` then holds the real path. The empty file
    // stays behind to reserve the name.
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw std::runtime_error("creating the file: " + std::string(std::strerror(errno)));
    ::close(fd);
    return pattern;
}

}  // namespace

class MP4Recorder::Pipeline {
  public:
    Pipeline(int width, int height, float frameRate, int sampleRate, int channelCount,
             Completion completion, int bitrate, int keyframeInterval, MP4RecorderOptions options)
        : _size{width, height},
          _frameRate(frameRate > 0 ? frameRate : 30.0f),
          _sampleRate(sampleRate),
          _channelCount(channelCount),
          _completion(std::move(completion)),
          _options(std::move(options)),
          _stem(StartTimeName()) {
        if (_options.folder.empty()) {
            _options.folder = engine::Application::PersistentDataPath() / "recordings";
        }
        // H.264 here needs even sizes, while the stride keeps the committed width: a 641x481
        // source is encoded as 640x480 with 2564 bytes per row.
        _encoderSettings.width = width & ~1;
        _encoderSettings.height = height & ~1;
        _encoderSettings.sourceStride = width * 4;
        // Whole rates stay exact; others (29.97) as thousandths.
        bool whole = std::abs(_frameRate - std::round(_frameRate)) < 1e-4;
        // 30 becomes 30/1, 29.97 becomes 29970/1000.
        _encoderSettings.frameRateNum = whole ? static_cast<int>(std::lround(_frameRate))
                                              : static_cast<int>(std::lround(_frameRate * 1000));
        _encoderSettings.frameRateDen = whole ? 1 : 1000;
        _encoderSettings.sampleRate = sampleRate;
        _encoderSettings.channelCount = channelCount;
        _encoderSettings.bitrate = bitrate;
        // The interval times the rate, so 3 at 30 frames per second gives 90; never below one
        // frame.
        _encoderSettings.keyframeFrames =
            std::max(1, static_cast<int>(std::lround(keyframeInterval * _frameRate)));
        _encoderSettings.preset = _options.preset;
        _encoderSettings.threads = std::max(1, _options.encoderThreads);
        // Started last, because the thread reads the settings filled in above without a lock.
        _thread = std::thread([this] { Run(); });
    }

    ~Pipeline() {
        {
            // Without a finish the thread stops at its next choice and leaves queued data
            // unencoded. The wake-ups below reach it and a committer waiting for a buffer.
            std::lock_guard lock(_mutex);
            if (!_finishing) _abandoned = true;
        }
        _work.notify_all();
        _room.notify_all();
        // A finishing recording is completed first: at most a queue of frames
        // and the index.
        _thread.join();
    }

    FrameSize Size() const { return _size; }

    void CommitFrame(std::span<const std::uint8_t> pixels, std::int64_t timestamp) {
        if (_finishCalled || _failed.load()) return;
        if (pixels.size() < static_cast<std::size_t>(_size.width) * _size.height * 4) {
            engine::Debug::LogError(
                fmt::format("MP4Recorder: a frame of {} bytes is too small for {}x{}",
                            pixels.size(), _size.width, _size.height));
            return;
        }
        // Later slots are counted from this frame. At 30 frames per second, frames at 0, 20 and 40
        // ms round to slots 0, 1 and 1, so the third is skipped.
        if (!_origin) _origin = timestamp;
        auto slot = static_cast<std::int64_t>(
            std::llround(static_cast<double>(timestamp - *_origin) * _frameRate / kNanosPerSecond));
        {
            std::lock_guard lock(_mutex);
            // Set even for a frame that is skipped or dropped below: it shows how far the picture
            // clock has come, which decides when sound may be encoded.
            _latestFrameTime = timestamp;
        }
        // Faster than the frame rate: this slot has its picture already.
        if (slot <= _lastSlot) return;

        std::optional<Frame> frame = TakeFreeFrame();
        if (!frame) {
            _dropped.fetch_add(1);
            if (!_dropLogged) {
                _dropLogged = true;
                engine::Debug::LogWarning("MP4Recorder: the encoder is behind, dropping frames");
            }
            return;
        }
        // Claimed only once a buffer is at hand, so after a drop a later frame may still fill the
        // same slot.
        _lastSlot = slot;
        // The pixels are copied outside the lock, so the audio thread is not held up by it. Bytes
        // beyond the frame size are ignored.
        frame->pixels.assign(
            pixels.begin(),
            pixels.begin() + static_cast<std::ptrdiff_t>(_size.width) * _size.height * 4);
        frame->slot = slot;
        frame->timestamp = timestamp;
        {
            std::lock_guard lock(_mutex);
            if (!_originKnown) {
                _originKnown = true;
                _sharedOrigin = *_origin;
            }
            _frames.push_back(std::move(*frame));
        }
        _work.notify_one();
    }

    void CommitSamples(std::span<const float> samples, std::int64_t timestamp) {
        if (samples.empty() || _failed.load()) return;
        {
            std::lock_guard lock(_mutex);
            // Checked under the lock, since `_finishCalled` belongs to the main thread. No block
            // can enter the queue once finishing is set.
            if (_finishing || _abandoned) return;
            Block block;
            if (!_freeBlocks.empty()) {
                block = std::move(_freeBlocks.back());
                _freeBlocks.pop_back();
            }
            // Recycled blocks keep their capacity, so steady blocks allocate nothing.
            block.samples.assign(samples.begin(), samples.end());
            block.timestamp = timestamp;
            _blocks.push_back(std::move(block));
        }
        _work.notify_one();
    }

    // Only sets the flag and returns; what is queued is still encoded before the thread completes
    // the file. Repeated calls do nothing.
    void FinishWriting() {
        if (_finishCalled) return;
        _finishCalled = true;
        {
            std::lock_guard lock(_mutex);
            _finishing = true;
        }
        _work.notify_one();
    }

    std::int64_t Dropped() const { return _dropped.load(); }
    std::int64_t Encoded() const { return _encoded.load(); }

  private:
    struct Frame {
        std::vector<std::uint8_t> pixels;
        std::int64_t slot = 0;
        std::int64_t timestamp = 0;
    };
    struct Block {
        std::vector<float> samples;
        std::int64_t timestamp = 0;
    };

    // Hands out a recycled buffer, or a new one while fewer than the capacity exist. The capacity
    // covers the queued frames and the one being encoded. When all are in use, the caller waits or
    // gets nothing, which CommitFrame counts as a drop.
    std::optional<Frame> TakeFreeFrame() {
        std::unique_lock lock(_mutex);
        const int capacity = std::max(1, _options.videoQueueFrames);
        if (_options.waitWhenFull) {
            _room.wait(
                lock, [&] { return !_freeFrames.empty() || _framesMade < capacity || _abandoned; });
        }
        if (!_freeFrames.empty()) {
            Frame frame = std::move(_freeFrames.back());
            _freeFrames.pop_back();
            return frame;
        }
        if (_framesMade >= capacity) return std::nullopt;
        ++_framesMade;
        Frame frame;
        // Reserved at full size, so filling the buffer later allocates nothing.
        frame.pixels.reserve(static_cast<std::size_t>(_size.width) * _size.height * 4);
        return frame;
    }

    // What the encoding thread does next, taken under the lock.
    enum class Next { Wait, Frame, Block, Finish, Stop };

    // Picks the earlier of the two queue heads, the frame on a tie. A block waits until a frame
    // time has reached its own, because an earlier picture might still come; finishing lifts that
    // wait. With the latest frame at 100 ms, a block at 90 goes ahead of that frame and a block at
    // 110 stays queued.
    Next Choose() const {
        if (_abandoned) return Next::Stop;
        bool blockReady = !_blocks.empty() && _originKnown &&
                          (_finishing || _blocks.front().timestamp <= _latestFrameTime);
        if (!_frames.empty() &&
            (!blockReady || _frames.front().timestamp <= _blocks.front().timestamp)) {
            return Next::Frame;
        }
        if (blockReady) return Next::Block;
        // Sound before the first picture has no place in the file.
        if (_finishing && _frames.empty()) return Next::Finish;
        return Next::Wait;
    }

    // The lock is held to choose and to move buffers between queues, but not while encoding, so
    // commits need not wait for the encoder.
    void Run() {
        while (true) {
            std::unique_lock lock(_mutex);
            Next next;
            // The choice is stored by the predicate itself, so the queues cannot change between
            // choosing and popping.
            _work.wait(lock, [&] { return (next = Choose()) != Next::Wait; });
            if (next == Next::Stop) break;
            if (next == Next::Finish) {
                lock.unlock();
                Complete();
                return;
            }
            if (next == Next::Frame) {
                Frame frame = std::move(_frames.front());
                _frames.pop_front();
                lock.unlock();
                // After a failure the work is skipped but the buffer still returns to the pool, so
                // a committer waiting for room is released.
                Guarded([&] { EncodeFrame(frame); });
                lock.lock();
                _freeFrames.push_back(std::move(frame));
                lock.unlock();
                _room.notify_one();
            } else {
                Block block = std::move(_blocks.front());
                _blocks.pop_front();
                // Finishing with no frame queued means the last picture is encoded and the end of
                // the sound is known. This can hold for several blocks in a row.
                bool last = _finishing && _frames.empty();
                std::int64_t origin = _sharedOrigin;
                lock.unlock();
                Guarded([&] { EncodeBlock(block, origin, last); });
                lock.lock();
                _freeBlocks.push_back(std::move(block));
            }
        }
        Discard();
    }

    // The first exception ends all further encoding: its text is kept, and the flag makes later
    // work return at once and commits be ignored.
    template <typename F>
    void Guarded(F&& work) {
        if (_failed.load()) return;
        try {
            work();
        } catch (const std::exception& e) {
            _error = e.what();
            _failed.store(true);
        }
    }

    // The file and the encoder are made with the first picture, so a recording without one creates
    // nothing on disk. A failure here is caught by Guarded.
    void EncodeFrame(const Frame& frame) {
        if (!_encoder) {
            _temporary = MakeTemporaryFile(_options.folder);
            _encoder = std::make_unique<MP4Encoder>(_encoderSettings, _temporary);
        }
        _encoder->WriteFrame(frame.pixels.data(), frame.slot);
        _lastEncodedSlot = frame.slot;
        _encoded.fetch_add(1);
    }

    // Sound follows its sample count, anchored to the clock, and is held to
    // the clock within half a frame both ways: a gap in the blocks (a stalled
    // device) is filled with silence, and sound ahead of its time (the
    // stalled device's backlog delivered at once, a fast device clock) is
    // left out, so a sound stays with the picture of its time. At the end,
    // sound past the last picture is cut, and sound short of it is filled
    // with silence.
    void EncodeBlock(const Block& block, std::int64_t origin, bool last) {
        if (!_encoder || _channelCount <= 0) return;
        const float* samples = block.samples.data();
        auto frames = static_cast<std::int64_t>(block.samples.size()) / _channelCount;
        auto expected = static_cast<std::int64_t>(std::llround(
            static_cast<double>(block.timestamp - origin) * _sampleRate / kNanosPerSecond));
        // The first sound is placed exactly; sound before the first picture has no place.
        const auto tolerance = _soundStarted ? HalfAFrameOfSound() : 0;
        // At 48000 Hz and 30 frames per second the tolerance is 800 samples. For a block due at
        // 48000, a position of 47000 gets 1000 samples of silence, while 47500 is left alone and
        // the block simply follows on.
        if (expected - _soundPosition > tolerance) {
            _encoder->WriteSilence(expected - _soundPosition);
            _soundPosition = expected;
        } else if (_soundPosition - expected > tolerance) {
            // With the position at 49000 and the block due at 48000, the first 1000 sample frames
            // go: a block of 480 vanishes, one of 1024 keeps 24.
            auto skip = std::min(_soundPosition - expected, frames);
            samples += skip * _channelCount;
            frames -= skip;
            // Returning before `_soundStarted` is set keeps the exact placement for the first
            // block that reaches past the first picture.
            if (frames == 0) return;
        }
        _soundStarted = true;
        // With the end at 48000 and the position at 47800, a block of 480 is cut to 200.
        if (last) frames = std::clamp<std::int64_t>(SoundEnd() - _soundPosition, 0, frames);
        _encoder->WriteSamples(samples, frames);
        _soundPosition += frames;
    }

    std::int64_t HalfAFrameOfSound() const {
        return static_cast<std::int64_t>(std::llround(_sampleRate / (2.0 * _frameRate)));
    }

    // The sample at which the last picture ends.
    std::int64_t SoundEnd() const {
        // The slot after the last one, in samples: slot 29 at 30 frames per second and 48000 Hz
        // ends at 48000.
        return static_cast<std::int64_t>(
            std::llround(static_cast<double>(_lastEncodedSlot + 1) * _sampleRate / _frameRate));
    }

    // Runs on the encoding thread as its last act. No encoder and no failure means no picture
    // came, which is a warning; a failure, earlier or here, is an error.
    void Complete() {
        std::string path;
        std::string message;
        auto level = engine::LogLevel::Error;
        if (!_failed.load() && !_encoder) {
            message = "MP4Recorder: no frame was recorded, no file written";
            level = engine::LogLevel::Warning;
        } else {
            Guarded([&] {
                // A microphone a block behind at the stop: the sound ends with the picture.
                auto end = SoundEnd();
                // Sound that never started is not padded, so a recording without sound gets no
                // silent track.
                if (_soundStarted && _soundPosition < end) {
                    _encoder->WriteSilence(end - _soundPosition);
                    _soundPosition = end;
                }
                _encoder->Finish();
                // The encoder is gone before the file gets its final name. `path` is set last, so
                // it stays empty if anything here fails.
                _encoder.reset();
                path = PublishUnder(_temporary, _options.folder, _stem).string();
            });
            if (_failed.load()) message = "MP4Recorder: recording failed: " + _error;
        }
        if (!message.empty()) Discard();
        // The callback holds copies and not `this`, since the recorder may be destroyed before the
        // main thread runs it. An empty path tells the receiver that there is no file.
        engine::MainThreadQueue::Instance().Post([completion = _completion, path = std::move(path),
                                                  message = std::move(message), level] {
            if (!message.empty()) engine::Debug::Write(level, message);
            if (completion) completion(path);
        });
    }

    // Nothing half-written stays behind.
    void Discard() {
        // The encoder goes first, as it works on the file removed next. The path is empty if no
        // frame was ever encoded.
        _encoder.reset();
        if (!_temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(_temporary, ignored);
        }
    }

    const FrameSize _size;
    const float _frameRate;
    const int _sampleRate;
    const int _channelCount;
    const Completion _completion;
    MP4RecorderOptions _options;
    MP4EncoderSettings _encoderSettings;
    const std::string _stem;

    // Main thread.
    std::optional<std::int64_t> _origin;
    // -1 lets slot 0 through.
    std::int64_t _lastSlot = -1;
    bool _finishCalled = false;
    bool _dropLogged = false;

    // Shared, under the mutex.
    std::mutex _mutex;
    // `_work` wakes the encoding thread, `_room` a main thread waiting for a free frame buffer.
    std::condition_variable _work;
    std::condition_variable _room;
    std::deque<Frame> _frames;
    std::vector<Frame> _freeFrames;
    int _framesMade = 0;
    std::deque<Block> _blocks;
    std::vector<Block> _freeBlocks;
    std::int64_t _latestFrameTime = 0;
    bool _originKnown = false;
    // The encoding thread's copy of `_origin`, set together with `_originKnown` when the first
    // frame is queued.
    std::int64_t _sharedOrigin = 0;
    bool _finishing = false;
    // Set only if finishing was not, so a finish that was asked for is carried out.
    bool _abandoned = false;

    // Set by the encoding thread and read by the committing ones without the lock.
    std::atomic<bool> _failed{false};
    std::atomic<std::int64_t> _dropped{0};
    std::atomic<std::int64_t> _encoded{0};

    // Encoding thread.
    std::unique_ptr<MP4Encoder> _encoder;
    std::filesystem::path _temporary;
    std::string _error;
    std::int64_t _lastEncodedSlot = -1;
    bool _soundStarted = false;
    // Sample frames written so far, silence included, counted from the first picture.
    std::int64_t _soundPosition = 0;

    std::thread _thread;  // last: it starts once everything above exists
};

MP4Recorder::MP4Recorder(int width, int height, float frameRate, int sampleRate, int channelCount,
                         Completion completion, int bitrate, int keyframeInterval,
                         MP4RecorderOptions options)
    : _pipeline(std::make_unique<Pipeline>(width, height, frameRate, sampleRate, channelCount,
                                           std::move(completion), bitrate, keyframeInterval,
                                           std::move(options))) {}

// Defined here, where Pipeline is complete. It joins the encoding thread, so it can block while a
// finishing recording is written out.
MP4Recorder::~MP4Recorder() = default;

FrameSize MP4Recorder::GetFrameSize() const {
    return _pipeline->Size();
}

void MP4Recorder::CommitFrame(std::span<const std::uint8_t> pixels, std::int64_t timestamp) {
    _pipeline->CommitFrame(pixels, timestamp);
}

void MP4Recorder::CommitSamples(std::span<const float> samples, std::int64_t timestamp) {
    _pipeline->CommitSamples(samples, timestamp);
}

void MP4Recorder::FinishWriting() {
    _pipeline->FinishWriting();
}

// Counts frames lost for want of a buffer, not those skipped because their slot was filled. Both
// counters are atomic and may be read while recording.
std::int64_t MP4Recorder::FramesDropped() const {
    return _pipeline->Dropped();
}

std::int64_t MP4Recorder::FramesEncoded() const {
    return _pipeline->Encoded();
}

}  // namespace recorder
