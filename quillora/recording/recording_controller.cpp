/*
 * Runs one recording at a time through callbacks and a coroutine. StartRecording waits for the
 * microphone answer, which creates the recorder and starts Recording; that coroutine feeds the
 * recorder until the time limit, or until a caller or OnDestroy stops it. StopRecording only shuts
 * the inputs and asks the recorder to finish: the file's path comes through the completion
 * callback to OnCompleted, which chooses the event to raise. Counters tell late answers and late
 * completions from those of the current recording.
 */
#include "quillora/recording/recording_controller.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/recorder/mp4_recorder.h"
#include "platform/recorder/realtime_clock.h"
#include "quillora/app/app.h"
#include "quillora/recording/audio_mic_input.h"

namespace quillora {

namespace {

engine::WeakRef<RecordingController> theController;
std::string lastRecordingPath;

std::shared_ptr<recorder::MediaRecorder> MakeMP4Recorder(RecordingController::RecorderRequest r) {
    return std::make_shared<recorder::MP4Recorder>(r.width, r.height, r.frameRate, r.sampleRate,
                                                   r.channelCount, std::move(r.completion),
                                                   r.bitrate, r.keyframeInterval);
}

}  // namespace

RecordingController* RecordingController::Instance() {
    return theController.Lock();
}

// The swap leaves the stored path empty, so a second call without a new recording returns an empty
// string.
std::string RecordingController::LastRecordingPath() {
    std::string path;
    path.swap(lastRecordingPath);
    return path;
}

void RecordingController::Awake() {
    theController = this;
    if (!recorderFactory) recorderFactory = MakeMP4Recorder;
    if (!clockFactory) clockFactory = [] { return std::make_shared<recorder::RealtimeClock>(); };
}

void RecordingController::OnDestroy() {
    // What was recorded so far is still written out.
    StopRecording(true);
}

void RecordingController::StartRecording(float maxRecordingTime) {
    if (_isRecording) {
        engine::Debug::Log("VideoRecorder already recording");
        return;
    }
    // Set before the permission answer, so a second start is refused while the question is still
    // open.
    _isRecording = true;
    // For example, a first start takes 1 and a stop moves the counter to 2; an answer still
    // carrying 1 is then ignored.
    const int generation = ++_startGeneration;
    auto answered = [self = engine::WeakRef(this), generation, maxRecordingTime] {
        RecordingController* controller = self.Lock();
        // A stop while the question was open cancelled this start.
        if (!controller || controller->_startGeneration != generation) return;
        controller->OnPermissionAnswered();
        // With the limit at 60, a request for 15 gives 15 and one for 90 stays at 60.
        // StopRecording puts the constant back, or one short recording would cap the later ones.
        controller->_maxRecordingTime = std::min(maxRecordingTime, controller->_maxRecordingTime);
        controller->_recording = controller->StartCoroutine(controller->Recording());
    };
    if (App* app = App::Instance()) {
        app->RequestMicPermision(answered);
    } else {
        answered();
    }
}

void RecordingController::OnPermissionAnswered() {
    SetWatermarkActive(true);
    // If recorder 1 completes after recorder 2 was created, its callback compares 1 with 2 and
    // leaves the newer recorder alone.
    const int id = ++_recorderId;
    // videoRecorder may still hold the previous recorder while its file is being written; this
    // flag keeps a stop before the next answer from finishing that one again.
    _recorderOfThisStart = true;
    videoRecorder = recorderFactory(RecorderRequest{
        _frameWidth,
        _frameHeight,
        static_cast<float>(_frameRate),
        engine::AudioOutput::OutputSampleRate(),
        static_cast<int>(engine::AudioOutput::SpeakerMode()),
        [self = engine::WeakRef(this), id](const std::string& path) {
            RecordingController* controller = self.Lock();
            if (!controller) return;
            controller->OnCompleted(path);
            // A finished recorder still holds its frame buffers.
            if (controller->_recorderId == id) controller->videoRecorder.reset();
        },
        _bitrate,
        3,
    });
}

engine::Routine RecordingController::Recording() {
    // The first moments after the press are not recorded.
    co_await engine::WaitForSeconds{0.7f};
    std::shared_ptr<recorder::RecordingClock> clock = clockFactory();
    std::vector<engine::Camera*> cameras;
    for (engine::Camera* camera : {engine::Camera::Main(), _watermarkCamera.Lock()}) {
        if (camera) cameras.push_back(camera);
    }
    cameraInput = std::make_unique<CameraInputv2>(videoRecorder, clock, cameras);
    if (AudioMicInput* mic = AudioMicInput::Instance()) mic->StarMic(videoRecorder, clock);
    while (true) {
        co_await engine::NextFrame{};
        const float seconds = cameraInput->secondRecorded;
        // At 15 s of 60 the listeners get 0.25 and 15. The last fraction can pass 1, because the
        // limit is tested after the report.
        if (progress.HasListeners()) progress.Invoke(seconds / _maxRecordingTime, seconds);
        if (seconds > _maxRecordingTime) {
            StopRecording(false);
            // StopRecording has released cameraInput, which another pass would read.
            co_return;
        }
    }
}

void RecordingController::StopRecording(bool withoutEvent) {
    if (!_isRecording) return;
    if (withoutEvent) _stopWithoutEvent = true;
    _isRecording = false;
    ++_startGeneration;
    _maxRecordingTime = _maxRecordingTimeConst;
    StopCoroutine(_recording);
    // Both inputs are shut before FinishWriting, so they do not feed a recorder that is closing.
    if (AudioMicInput* mic = AudioMicInput::Instance()) mic->StopMic();
    // Null when the stop came during the warm-up.
    if (cameraInput) {
        cameraInput->Dispose();
        cameraInput.reset();
    }
    // Stopped before the permission answer: there is no recorder of this start.
    if (videoRecorder && _recorderOfThisStart) videoRecorder->FinishWriting();
    _recorderOfThisStart = false;
}

// The stop without event is tested first: it ends in `completed` with an empty string even if the
// recorder failed. Otherwise an empty path means failure.
void RecordingController::OnCompleted(const std::string& recordingPath) {
    SetWatermarkActive(false);
    if (_stopWithoutEvent) {
        // Nobody asked for this file: it is not kept behind the user's back.
        std::error_code ignored;
        if (!recordingPath.empty()) std::filesystem::remove(recordingPath, ignored);
        completed.Invoke("");
    } else if (recordingPath.empty()) {
        failed.Invoke();  // the recorder has logged why
    } else if (completed.HasListeners()) {
        // Stored before the event, so a listener can already take it with LastRecordingPath.
        lastRecordingPath = recordingPath;
        completed.Invoke(recordingPath);
    }
    _stopWithoutEvent = false;
}

void RecordingController::SetWatermarkActive(bool active) {
    if (engine::Camera* camera = _watermarkCamera.Lock()) camera->GetObject()->SetActive(active);
}

}  // namespace quillora
