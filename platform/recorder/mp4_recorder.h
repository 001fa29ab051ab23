#pragma once
// Records H.264 video and AAC sound into an MP4 file with its index at the
// front, so a shared file starts playing before it is fully downloaded.
//
// Commits copy into bounded queues and return; one encoding thread of the
// recorder's own converts, encodes and writes. Timestamps become presentation
// times on the first frame's clock reading: a late frame leaves its slot
// empty rather than being repeated, and frames that arrive faster than the
// frame rate share a slot, of which the first is kept. When the video queue
// is full a frame is dropped (counted, logged once per recording) so the main
// thread never waits on the encoder; samples are never dropped.
//
// The file is written under a temporary name and appears under its final,
// unique name in the recordings folder only once it is complete. The
// completion runs on the main thread (through the main-thread queue) with the
// file's full path, or with an empty path, after an error line in the log,
// when nothing could be written.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/recorder/media_recorder.h"

namespace recorder {

struct MP4RecorderOptions {
    // Empty: "recordings" in the app's persistent data folder.
    std::filesystem::path folder;
    // x264's speed preset: "ultrafast" encodes ~2.5 times as fast as
    // "veryfast" and looks visibly worse at the default bitrate.
    std::string preset = "veryfast";
    // Threads of the video encoder. Left to itself the encoder starts one per
    // CPU of the host, which only competes with the renderer on a phone-sized
    // budget.
    int encoderThreads = 1;
    // Frames waiting for the encoder. One encode call can take ~115 ms
    // (several frame times); the queue rides that out.
    int videoQueueFrames = 8;
    // Offline renders want every frame: commits wait for room instead.
    bool waitWhenFull = false;
};

class MP4Recorder : public MediaRecorder {
  public:
    using Completion = std::function<void(const std::string& path)>;

    // `keyframeInterval` is in seconds. Odd sizes are cut to the even size
    // below (H.264's 4:2:0 needs it); frames are still committed at full size.
    MP4Recorder(int width, int height, float frameRate, int sampleRate, int channelCount,
                Completion completion, int bitrate = 1024000, int keyframeInterval = 3,
                MP4RecorderOptions options = {});
    // Without FinishWriting the recording is abandoned: no file, no completion.
    ~MP4Recorder() override;
    MP4Recorder(const MP4Recorder&) = delete;
    MP4Recorder& operator=(const MP4Recorder&) = delete;

    FrameSize GetFrameSize() const override;
    void CommitFrame(std::span<const std::uint8_t> pixels, std::int64_t timestamp) override;
    void CommitSamples(std::span<const float> samples, std::int64_t timestamp) override;
    void FinishWriting() override;

    // Any thread, for measurements.
    std::int64_t FramesDropped() const;
    std::int64_t FramesEncoded() const;

  private:
    class Pipeline;
    std::unique_ptr<Pipeline> _pipeline;
};

}  // namespace recorder
