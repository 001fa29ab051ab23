#pragma once
// Inside the audio output: what takes mixed blocks from the mixer.
#include <cstdint>
#include <memory>
#include <string>

namespace engine::detail {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual std::string Name() const = 0;
    virtual std::int64_t MixedFrames() const = 0;
};

// Null when SDL has no output device to open.
std::unique_ptr<AudioDevice> OpenSdlAudioDevice();
std::unique_ptr<AudioDevice> OpenNullAudioDevice();

}  // namespace engine::detail
