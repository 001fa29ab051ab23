#pragma once
// The sound output: its sample rate and speaker mode, and the device that
// takes mixed blocks of every playing audio source on the audio thread.
//
// The device is SDL's default output when one exists, otherwise the null
// device: a thread that mixes blocks as the engine's unscaled time passes
// and throws them away. At the start of every frame the null device has
// mixed exactly the blocks due by that frame's time, so a run on the virtual
// clock hears (and hands to block handlers) the same samples every time.
#include <cstdint>
#include <string>

namespace engine {

enum class AudioSpeakerMode : std::int32_t { Mono = 1, Stereo = 2 };
enum class AudioDeviceKind { Automatic, Null };

class AudioOutput {
  public:
    static constexpr int OutputSampleRate() { return 48000; }
    static constexpr AudioSpeakerMode SpeakerMode() { return AudioSpeakerMode::Stereo; }
    static constexpr int Channels() { return static_cast<int>(SpeakerMode()); }
    static constexpr int BlockFrames() { return 1024; }

    // Main thread. Automatic (the default) tries SDL first; tests ask for the
    // null device. Takes effect when the output next starts.
    static void UseDevice(AudioDeviceKind kind);

    // Main thread. Starts the device if it is not running (audio sources do
    // this when they wake). The engine's reset stops it.
    static void Start();
    static void Stop();
    static bool IsRunning();
    // "null", or SDL's name of the device.
    static std::string DeviceName();

    // Main thread: sample frames mixed since the device started.
    static std::int64_t MixedFrames();
};

}  // namespace engine
