#pragma once
// The microphone's sound in a recording: the microphone clip plays, muted,
// through an audio source so its blocks pass the audio thread, where each is
// committed to the recorder with the recording clock's timestamp and then
// silenced so that nothing reaches the speaker.
#include <memory>
#include <mutex>
#include <span>

#include "platform/engine/audio/audio_source.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/weak_ref.h"
#include "platform/recorder/media_recorder.h"
#include "platform/recorder/recording_clock.h"

namespace quillora {

class AudioMicInput : public engine::Behaviour {
  public:
    static AudioMicInput* Instance();

    // Starts capturing for this recorder when the user granted the
    // microphone ("mic" holds "true"); otherwise the recording has no sound.
    void StarMic(std::shared_ptr<recorder::MediaRecorder> mediaRecorder,
                 std::shared_ptr<recorder::RecordingClock> clock);
    // Stops a running capture and cancels one still starting.
    void StopMic();

    bool IsReady() const;

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Routine StartCapture();
    void OnAudioBlock(std::span<float> samples, int channels);
    void Release();

    engine::WeakRef<engine::AudioSource> _microphoneSource;
    // Shared with the audio thread, under _handover: StopMic cannot drop the
    // recorder or the clock while a block is being committed.
    mutable std::mutex _handover;
    std::shared_ptr<recorder::MediaRecorder> _mediaRecorder;
    std::shared_ptr<recorder::RecordingClock> _clock;
    bool _isReady = false;
    engine::RoutineHandle _starting;
};

}  // namespace quillora
