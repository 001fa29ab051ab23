#pragma once
// Plays a clip, or the sound track of a video player, into the audio output.
//
// Block handler: SetBlockHandler installs a function that the audio thread
// calls for every block this source plays, with the block's interleaved
// samples (the output's channel count) before volume and mute are applied; it
// may read and change them in place. The contract:
//   - it runs on the audio thread, concurrently with the main thread: touch
//     no engine object, allocate nothing, wait for nothing;
//   - it is never called again once SetBlockHandler (with another handler or
//     none) has returned, nor after the source is destroyed, so a component
//     that installed one clears it in its OnDestroy and may then drop what
//     the handler used;
//   - it is called while the source is playing (not paused, stopped or
//     disabled), muted or not.
#include <functional>
#include <memory>
#include <span>

#include "platform/engine/audio/audio_clip.h"
#include "platform/engine/behaviour.h"

namespace engine {

class AudioStream;
namespace detail {
struct AudioVoice;
}

class AudioSource : public Behaviour {
  public:
    using BlockHandler = std::function<void(std::span<float> samples, int channels)>;

    AudioSource();
    ~AudioSource() override;

    AudioClip Clip() const;
    void SetClip(AudioClip clip);  // stops the source

    // From the start of the clip (a video player's track: from where it is).
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    bool IsPlaying() const;  // playing and not paused

    float Volume() const;
    void SetVolume(float volume);  // clamped to 0..1
    bool Mute() const;
    void SetMute(bool mute);
    bool Loop() const;
    void SetLoop(bool loop);

    // No effects exist yet; the flags are kept for the scenes that set them.
    bool bypassEffects = false;
    bool bypassListenerEffects = false;
    bool playOnAwake = true;

    void SetBlockHandler(BlockHandler handler);

    // The video player's side: its track replaces the clip while set.
    void SetStream(std::shared_ptr<AudioStream> stream);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    template <typename F>
    auto Edit(F&& change) const;

    std::shared_ptr<detail::AudioVoice> _voice;
    bool _playedOnAwake = false;
};

}  // namespace engine
