#pragma once
// The FFmpeg side of the MP4 recorder: H.264 (libx264) and AAC encoders and
// the MP4 muxer, fed on one thread. Not thread-safe; failures throw
// std::runtime_error with FFmpeg's text, which the recorder catches.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace recorder {

struct MP4EncoderSettings {
    int width = 0;  // even
    int height = 0;
    int sourceStride = 0;  // bytes per row of the committed RGBA frames
    int frameRateNum = 30;
    int frameRateDen = 1;
    int sampleRate = 48000;
    int channelCount = 2;
    int bitrate = 1024000;
    int keyframeFrames = 90;
    std::string preset;
    int threads = 1;
};

class MP4Encoder {
  public:
    MP4Encoder(const MP4EncoderSettings& settings, const std::filesystem::path& file);
    ~MP4Encoder();
    MP4Encoder(const MP4Encoder&) = delete;
    MP4Encoder& operator=(const MP4Encoder&) = delete;

    // RGBA rows bottom-up; `slot` counts frame durations from the start.
    void WriteFrame(const std::uint8_t* pixels, std::int64_t slot);
    // Interleaved samples, continuing where the last call ended. The file
    // gets its sound track with the first call.
    void WriteSamples(const float* samples, std::int64_t frames);
    void WriteSilence(std::int64_t frames);
    // Flushes both encoders and writes the index; the file is then complete.
    void Finish();

  private:
    struct State;
    std::unique_ptr<State> _state;
};

}  // namespace recorder
