#pragma once
// Sound capture into a clip that fills as a ring. A device name of "" means
// the default device (the first of the list).
//
// The device is the machine's capture device (SDL) when one exists. Without
// one (CI, servers) a stand-in is the device, so recordings still carry real
// sound: the setting "microphone" chooses "" (a capture device, else the
// tone), "tone" (a 440 Hz tone), "none" (no device at all) or the path of a
// WAV file (16-bit or float, looped). A stand-in delivers its samples as the
// engine's unscaled time passes, a little ahead, so a run on the virtual
// clock captures the same sound every time. Main thread only; the clip itself
// may be read on any thread.
#include <string>
#include <vector>

#include "platform/engine/audio/audio_clip.h"

namespace engine {

class Microphone {
  public:
    static std::vector<std::string> Devices();

    // Starts capturing `device` into a new mono clip of `lengthSec` seconds at
    // `frequency` Hz, from its start; when `loop`, writing wraps to the start,
    // otherwise capture ends with the clip full. No clip (logged) for a
    // device that is missing or cannot be opened. A device already capturing
    // is restarted.
    static AudioClip Start(const std::string& device, bool loop, int lengthSec, int frequency);
    static void End(const std::string& device);
    static bool IsRecording(const std::string& device);
    // The next sample frame of the clip to be written; 0 before the first samples.
    static int GetPosition(const std::string& device);
};

}  // namespace engine
