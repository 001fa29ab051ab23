#pragma once
// Owns a recording of the AR view from the button press to the finished
// file: asks for the microphone permission, creates the recorder, starts the
// frame source and the microphone on one clock after a short warm-up, reports
// progress every frame, stops at the time limit and reports the file.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/routine.h"
#include "platform/engine/weak_ref.h"
#include "platform/recorder/media_recorder.h"
#include "platform/recorder/recording_clock.h"
#include "quillora/recording/camera_input_v2.h"

namespace quillora {

class RecordingController : public engine::Behaviour {
  public:
    // What the recorder is created with.
    struct RecorderRequest {
        int width;
        int height;
        float frameRate;
        int sampleRate;
        int channelCount;
        std::function<void(const std::string&)> completion;
        int bitrate;
        int keyframeInterval;
    };
    using RecorderFactory =
        std::function<std::shared_ptr<recorder::MediaRecorder>(RecorderRequest request)>;
    using ClockFactory = std::function<std::shared_ptr<recorder::RecordingClock>()>;

    static RecordingController* Instance();
    // Taken once: reading clears it.
    static std::string LastRecordingPath();

    bool IsRecording() const { return _isRecording; }
    void StartRecording(float maxRecordingTime);
    void StopRecording(bool withoutEvent);
    void OnCompleted(const std::string& recordingPath);

    engine::Event<float, float> progress;
    engine::Event<std::string> completed;
    // The recorder could not write the file (disk full, folder unusable).
    engine::Event<> failed;

    // Set in the scene.
    engine::WeakRef<engine::Camera> _recordingCamera;
    engine::WeakRef<engine::Camera> _watermarkCamera;
    float _maxRecordingTime = 60.0f;
    static constexpr float _maxRecordingTimeConst = 60.0f;
    int _frameRate = 30;
    int _bitrate = 1024000;
    int _frameWidth = 1000;
    int _frameHeight = 800;

    // The MP4 recorder and the realtime clock unless replaced (tests).
    RecorderFactory recorderFactory;
    ClockFactory clockFactory;

    std::shared_ptr<recorder::MediaRecorder> videoRecorder;
    std::unique_ptr<CameraInputv2> cameraInput;

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void OnPermissionAnswered();
    engine::Routine Recording();
    void SetWatermarkActive(bool active);

    bool _isRecording = false;
    bool _stopWithoutEvent = false;
    // Bumped by every start and stop, so a permission answer that arrives
    // after a stop knows its start was cancelled.
    int _startGeneration = 0;
    int _recorderId = 0;
    bool _recorderOfThisStart = false;
    engine::RoutineHandle _recording;
};

}  // namespace quillora
