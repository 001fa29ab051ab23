/*
 * Controls one voice that the mixer plays. The voice is shared with the audio thread, so after
 * construction reads and changes go through Edit, which holds the mixer's mutex, and each change
 * is seen whole by the next block. The voice is registered for the life of the source; being
 * enabled, playing and paused are separate flags, and it sounds only when the first two are set
 * and the third is not.
 */
#include "platform/engine/audio/audio_source.h"

#include <algorithm>
#include <mutex>

#include "platform/engine/audio/audio_mixer.h"
#include "platform/engine/audio/audio_output.h"

namespace engine {

using detail::AudioMixer;

AudioSource::AudioSource() : _voice(std::make_shared<detail::AudioVoice>()) {
    // A new voice defaults to enabled, so this comes before Add; it needs no lock, as the mixer
    // does not know the voice yet.
    _voice->enabled = false;
    std::lock_guard lock(AudioMixer::Instance().Mutex());
    AudioMixer::Instance().Add(_voice);
}

AudioSource::~AudioSource() {
    // Waits for a block being mixed to finish. The source's own reference goes after this body, so
    // the voice and its handler are freed outside the lock.
    std::lock_guard lock(AudioMixer::Instance().Mutex());
    AudioMixer::Instance().Remove(_voice.get());
}

// Runs `change` on the voice under the mixer's mutex and returns its result by value. `change`
// must not call another method that uses Edit, as the mutex is not recursive.
template <typename F>
auto AudioSource::Edit(F&& change) const {
    std::lock_guard lock(AudioMixer::Instance().Mutex());
    return change(*_voice);
}

void AudioSource::Awake() {
    AudioOutput::Start();
}

void AudioSource::OnEnable() {
    Edit([](detail::AudioVoice& v) { v.enabled = true; });
    if (playOnAwake && !_playedOnAwake) {
        // Set even when there is no clip, so one given later does not start by itself when the
        // source is enabled again.
        _playedOnAwake = true;
        if (Clip()) Play();
    }
}

void AudioSource::OnDisable() {
    // Playing and position are kept, so enabling the source again resumes where it fell silent;
    // IsPlaying does not look at this flag.
    Edit([](detail::AudioVoice& v) { v.enabled = false; });
}

AudioClip AudioSource::Clip() const {
    return Edit([](detail::AudioVoice& v) { return v.clip; });
}

void AudioSource::SetClip(AudioClip clip) {
    Edit([&](detail::AudioVoice& v) {
        v.clip = std::move(clip);
        v.playing = v.paused = false;
        // A position counts frames of the old clip and means nothing in the new one.
        v.position = 0.0;
    });
}

void AudioSource::Play() {
    Edit([](detail::AudioVoice& v) {
        v.playing = true;
        v.paused = false;
        v.position = 0.0;
    });
}

void AudioSource::Pause() {
    // The position stays, so UnPause goes on from there, whereas Play and Stop go back to 0.
    Edit([](detail::AudioVoice& v) { v.paused = true; });
}

void AudioSource::UnPause() {
    Edit([](detail::AudioVoice& v) { v.paused = false; });
}

void AudioSource::Stop() {
    Edit([](detail::AudioVoice& v) {
        v.playing = v.paused = false;
        v.position = 0.0;
    });
}

bool AudioSource::IsPlaying() const {
    return Edit([](detail::AudioVoice& v) { return v.playing && !v.paused; });
}

float AudioSource::Volume() const {
    return Edit([](detail::AudioVoice& v) { return v.volume; });
}

void AudioSource::SetVolume(float volume) {
    Edit([&](detail::AudioVoice& v) { v.volume = std::clamp(volume, 0.0f, 1.0f); });
}

bool AudioSource::Mute() const {
    return Edit([](detail::AudioVoice& v) { return v.mute; });
}

void AudioSource::SetMute(bool mute) {
    Edit([&](detail::AudioVoice& v) { v.mute = mute; });
}

bool AudioSource::Loop() const {
    return Edit([](detail::AudioVoice& v) { return v.loop; });
}

void AudioSource::SetLoop(bool loop) {
    Edit([&](detail::AudioVoice& v) { v.loop = loop; });
}

void AudioSource::SetBlockHandler(BlockHandler handler) {
    // Swap under the lock, free the old one outside it: its captures may be
    // large, and the audio thread is not using it any more.
    Edit([&](detail::AudioVoice& v) { std::swap(v.blockHandler, handler); });
}

void AudioSource::SetStream(std::shared_ptr<AudioStream> stream) {
    // Swapped as in SetBlockHandler, so the old stream is let go after the lock. Null hands the
    // voice back to its clip.
    Edit([&](detail::AudioVoice& v) { std::swap(v.stream, stream); });
}

}  // namespace engine
