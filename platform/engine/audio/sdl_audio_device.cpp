/*
 * Plays the mixer's output on the default SDL audio device. Opening creates the device object
 * first, because SDL's callback needs its address, then opens the SDL device and unpauses it; from
 * there SDL's thread calls Callback, which has AudioMixer fill each block and counts the frames.
 * The object owns one reference to SDL's audio subsystem from the moment it exists, and its
 * destructor gives that back even when the opening failed.
 */
#include <SDL2/SDL.h>

#include <atomic>
#include <span>

#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_output.h"

namespace engine::detail {
namespace {

class SdlAudioDevice : public AudioDevice {
  public:
    explicit SdlAudioDevice(SDL_AudioDeviceID device, std::string name)
        : _device(device), _name(std::move(name)) {}

    ~SdlAudioDevice() override {
        if (_device != 0) SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string Name() const override { return _name; }
    std::int64_t MixedFrames() const override { return _mixed.load(); }

    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* device = static_cast<SdlAudioDevice*>(self);
        std::span<float> out(reinterpret_cast<float*>(stream), bytes / sizeof(float));
        AudioMixer::Instance().Mix(out, AudioOutput::Channels(), AudioOutput::OutputSampleRate());
        // The span counts samples of all channels: 2048 floats in stereo are 1024 frames.
        device->_mixed += static_cast<std::int64_t>(out.size()) / AudioOutput::Channels();
    }

    SDL_AudioDeviceID _device;
    std::string _name;
    std::atomic<std::int64_t> _mixed{0};
};

}  // namespace

std::unique_ptr<AudioDevice> OpenSdlAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    if (SDL_GetNumAudioDevices(0) <= 0) {
        // No device object exists yet to release the subsystem.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto device = std::make_unique<SdlAudioDevice>(0, "");
    SDL_AudioSpec want{};
    want.freq = AudioOutput::OutputSampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(AudioOutput::Channels());
    want.samples = AudioOutput::BlockFrames();
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = device.get();
    // No changes allowed: SDL converts for us, so the mixer always works at
    // the rate and channels that sources and recorders were told.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) return nullptr;  // the device's destructor leaves the subsystem
    device->_device = id;
    const char* name = SDL_GetAudioDeviceName(0, 0);
    device->_name = name ? name : "default";
    // SDL opens devices paused, so no callback runs before the id and name are set.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

}  // namespace engine::detail
