/*
 * Feeds microphone sound to a recorder by playing the microphone's clip through an audio source
 * and taking the blocks on the audio thread. StarMic stores the recorder and clock, then a
 * coroutine opens the microphone and sets the ready flag last. StopMic undoes this from whichever
 * stage was reached. The flag and both pointers change only under one mutex, which the audio
 * thread holds while it commits a block.
 */
#include "quillora/recording/audio_mic_input.h"

#include <algorithm>

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/audio/microphone.h"
#include "platform/engine/object.h"
#include "platform/engine/preferences.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

namespace {
engine::WeakRef<AudioMicInput> theMicInput;
}  // namespace

AudioMicInput* AudioMicInput::Instance() {
    return theMicInput.Lock();
}

void AudioMicInput::Awake() {
    theMicInput = this;
}

void AudioMicInput::Start() {
    auto* source = GetObject()->AddComponent<engine::AudioSource>();
    _microphoneSource = source;
    source->playOnAwake = false;
    source->SetMute(true);
    source->SetLoop(true);
    source->bypassEffects = false;
    source->bypassListenerEffects = false;
    // The handler holds a plain pointer to this component, so it has to be removed before the
    // component goes, as OnDestroy does.
    source->SetBlockHandler(
        [this](std::span<float> samples, int channels) { OnAudioBlock(samples, channels); });
}

void AudioMicInput::OnDestroy() {
    // After this returns the audio thread no longer calls the handler.
    if (auto* source = _microphoneSource.Lock()) source->SetBlockHandler(nullptr);
    StopMic();
}

void AudioMicInput::StarMic(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                            std::shared_ptr<recorder::RecordingClock> clock) {
    // The stored text only has to contain "true"; a missing preference reads as "false" and
    // nothing starts.
    if (engine::Preferences::GetString("mic", "false").find("true") == std::string::npos) return;
    {
        // Both pointers are in place before the flag can be set, so the handler can use them
        // without null checks.
        std::lock_guard lock(_handover);
        _mediaRecorder = std::move(mediaRecorder);
        _clock = std::move(clock);
    }
    _starting = StartCoroutine(StartCapture());
}

engine::Routine AudioMicInput::StartCapture() {
    auto devices = engine::Microphone::Devices();
    if (devices.empty() || !_microphoneSource.Lock()) co_return;
    _microphoneSource.Lock()->SetClip(engine::Microphone::Start(
        devices.front(), true, 10, engine::AudioOutput::OutputSampleRate()));
    co_await engine::WaitUntil{[] { return engine::Microphone::GetPosition("") > 0; }};
    // Looked up again because the source may have been destroyed during the wait.
    auto* source = _microphoneSource.Lock();
    if (!source) co_return;
    // Nothing suspends from here to the end, so a start cancelled at the wait leaves the source
    // muted, and StopMic need not touch it in that case.
    source->SetMute(false);
    source->Play();
    std::lock_guard lock(_handover);
    _isReady = true;
}

void AudioMicInput::StopMic() {
    if (_starting.IsRunning()) {
        // Still starting: cancelled, so it never becomes ready for a recorder
        // that has finished already.
        StopCoroutine(_starting);
        engine::Microphone::End("");
        Release();
        return;
    }
    if (!IsReady()) return;
    // Released before the source stops, so no further block is committed while the playback is
    // shut down.
    Release();
    if (auto* source = _microphoneSource.Lock()) {
        source->SetMute(true);
        source->Stop();
    }
    engine::Microphone::End("");
}

void AudioMicInput::Release() {
    std::shared_ptr<recorder::MediaRecorder> mediaRecorder;
    std::shared_ptr<recorder::RecordingClock> clock;
    {
        std::lock_guard lock(_handover);
        _isReady = false;
        mediaRecorder.swap(_mediaRecorder);
        clock.swap(_clock);
    }
    // Dropped outside the lock: a last reference may wait for the encoder.
}

bool AudioMicInput::IsReady() const {
    // The mutex is not recursive: calling this with _handover already held would deadlock.
    std::lock_guard lock(_handover);
    return _isReady;
}

void AudioMicInput::OnAudioBlock(std::span<float> samples, int /*channels*/) {
    {
        std::lock_guard lock(_handover);
        if (!_isReady) return;
        _mediaRecorder->CommitSamples(samples, _clock->Timestamp());
    }
    // Silenced after the commit, or the recorder would receive the silence too.
    std::fill(samples.begin(), samples.end(), 0.0f);
}

}  // namespace quillora
