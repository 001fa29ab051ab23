#pragma once
// Inside the audio output: the voices of the audio sources and the mix of
// one block. The audio thread mixes under the mutex; audio sources change
// their voice under it, so a change is whole before the next block and a
// removed voice (and its block handler) is never called again.
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/audio/audio_stream.h"

namespace engine::detail {

struct AudioVoice {
    AudioClip clip;
    std::shared_ptr<AudioStream> stream;  // a video player's track, instead of a clip
    std::function<void(std::span<float> samples, int channels)> blockHandler;
    bool enabled = true;  // the source is active and enabled
    bool playing = false;
    bool paused = false;
    bool loop = false;
    bool mute = false;
    float volume = 1.0f;
    double position = 0.0;  // in clip frames
};

class AudioMixer {
  public:
    static AudioMixer& Instance();

    std::mutex& Mutex() { return _mutex; }
    // Under Mutex().
    void Add(std::shared_ptr<AudioVoice> voice);
    void Remove(const AudioVoice* voice);

    // Audio thread: fills `out` (interleaved, the output's channels) with one block.
    void Mix(std::span<float> out, int channels, int sampleRate);

  private:
    std::mutex _mutex;
    std::vector<std::shared_ptr<AudioVoice>> _voices;
    std::vector<float> _scratch;  // sized once per block size, not per block
};

}  // namespace engine::detail
