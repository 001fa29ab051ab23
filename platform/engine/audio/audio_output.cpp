#include "platform/engine/audio/audio_output.h"

#include <memory>

#include "platform/engine/audio/audio_device.h"
#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"

namespace engine {
namespace {

struct OutputState {
    AudioDeviceKind kind = AudioDeviceKind::Automatic;
    std::unique_ptr<detail::AudioDevice> device;
    bool resetHooked = false;
};

OutputState& State() {
    // The mixer is made first so that it outlives a device still running at exit.
    static OutputState state = (detail::AudioMixer::Instance(), OutputState{});
    return state;
}

}  // namespace

void AudioOutput::UseDevice(AudioDeviceKind kind) {
    State().kind = kind;
}

void AudioOutput::Start() {
    OutputState& state = State();
    if (state.device) return;
    if (!state.resetHooked) {
        // Time starts again from zero after a reset, and the null device's
        // pace with it.
        FrameLoop::Instance().OnReset().AddListener([] { Stop(); });
        state.resetHooked = true;
    }
    if (state.kind == AudioDeviceKind::Automatic) state.device = detail::OpenSdlAudioDevice();
    if (!state.device) state.device = detail::OpenNullAudioDevice();
    Debug::Log("Audio output: " + state.device->Name());
}

void AudioOutput::Stop() {
    State().device.reset();
}

bool AudioOutput::IsRunning() {
    return State().device != nullptr;
}

std::string AudioOutput::DeviceName() {
    return State().device ? State().device->Name() : std::string();
}

std::int64_t AudioOutput::MixedFrames() {
    return State().device ? State().device->MixedFrames() : 0;
}

}  // namespace engine
