/*
 * Runs a RecordingController through permission, warm-up, capture and stop in a headless scene
 * whose frames the tests step themselves. The fixture swaps the recorder factory, so every
 * recorder the controller asks for is a fake that keeps its frames and sound block sizes, while
 * listeners gather progress and finished paths. The fake reports its path through the main-thread
 * queue, so a test first runs frames until recording ends and then more until a path is there. The
 * last path is static and outlives a fixture, which is why setup takes it away before a test
 * begins.
 */
#include "quillora/recording/recording_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/desktop_microphone_permission.h"
#include "platform/engine/application.h"
#include "platform/engine/preferences.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "quillora/app/app.h"
#include "quillora/recording/audio_mic_input.h"
#include "tests/quillora/recording/recording_fakes.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using testing_support::FakeRecorder;

// Ten frames a second keeps a minute of recording short; tiny frames keep
// each one cheap.
class RecordingControllerTest : public ::testing::Test {
  protected:
    RecordingControllerTest() : scene(10) {
        std::string error;
        EXPECT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
        auto settings = engine::Settings::Current();
        settings.microphone = "tone";
        engine::Settings::Set(settings);
        // The address is taken before the move, as the unique_ptr is empty afterwards. Tests use
        // it to refuse the permission or to hold its answer back.
        auto desktop = std::make_unique<device::DesktopMicrophonePermission>();
        permission = desktop.get();
        device::MicrophonePermission::SetCurrent(std::move(desktop));
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);

        scene.CreateObject("App")->AddComponent<App>();
        scene.CreateObject("Mic")->AddComponent<AudioMicInput>();
        scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
        engine::Object* watermark = scene.CreateObject("Watermark");
        auto* watermarkCamera = watermark->AddComponent<engine::Camera>();
        watermarkCamera->SetEnabled(false);  // draws into recordings only
        watermarkCamera->SetClearFlags(engine::CameraClearFlags::DepthOnly);
        // Starts inactive, so a test that finds it active knows that a recording switched it on.
        watermark->SetActive(false);

        controller = scene.CreateObject("Recording")->AddComponent<RecordingController>();
        controller->_watermarkCamera = watermarkCamera;
        controller->_frameWidth = 40;
        controller->_frameHeight = 32;
        // Keeps what was asked for as well as what was made. Both lists grow together, so
        // requests[0] describes recorders[0].
        controller->recorderFactory = [this](RecordingController::RecorderRequest request) {
            requests.push_back(request);
            auto made = std::make_shared<FakeRecorder>(
                recorder::FrameSize{request.width, request.height}, request.completion);
            recorders.push_back(made);
            return made;
        };
        controller->progress.AddListener([this](float fraction, float seconds) {
            fractions.push_back(fraction);
            lastSeconds = seconds;
        });
        controller->completed.AddListener(
            [this](const std::string& path) { paths.push_back(path); });
        scene.RunFrames(1);
        RecordingController::LastRecordingPath();  // static: left by an earlier test
    }
    ~RecordingControllerTest() override { device::MicrophonePermission::SetCurrent(nullptr); }

    engine::Object* Watermark() const { return controller->_watermarkCamera.Lock()->GetObject(); }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    // Both pointers are borrowed: the permission object went to SetCurrent, and the controller
    // belongs to its scene object.
    device::DesktopMicrophonePermission* permission = nullptr;
    RecordingController* controller = nullptr;
    std::vector<RecordingController::RecorderRequest> requests;
    std::vector<std::shared_ptr<FakeRecorder>> recorders;
    std::vector<float> fractions;
    float lastSeconds = 0;
    std::vector<std::string> paths;
};

TEST_F(RecordingControllerTest, ARecordingNeverStoppedEndsPastTheLimitAndReportsItsFile) {
    controller->StartRecording(60);
    EXPECT_TRUE(controller->IsRecording()) << "already while the permission is asked";
    // The recorder is made only after the permission has been answered, so frames have to run
    // before requests[0] exists.
    scene.RunUntil([&] { return !requests.empty(); }, 2);
    const auto& request = requests[0];
    // The size is the fixture's 40 x 32. The fixture sets none of the other values, so these lines
    // pin down the controller's own choices.
    EXPECT_EQ(request.width, 40);
    EXPECT_EQ(request.height, 32);
    EXPECT_EQ(request.frameRate, 30.0f);
    EXPECT_EQ(request.sampleRate, 48000);
    EXPECT_EQ(request.channelCount, 2);
    EXPECT_EQ(request.bitrate, 1024000);
    EXPECT_EQ(request.keyframeInterval, 3);
    EXPECT_TRUE(Watermark()->ActiveSelf());

    // Nobody calls StopRecording here. At 0.1 s a frame the warm-up takes about 7 frames and the
    // 60 s a little over 600, so 700 leave room without hiding a limit that fails to hold.
    int frames = scene.RunUntil([&] { return !controller->IsRecording(); }, 700);
    // 0.7 s of warm-up, then the first frame past 60 s of recorded frame time.
    EXPECT_GT(lastSeconds, 60.0f);
    EXPECT_LT(lastSeconds, 60.2f);
    ASSERT_FALSE(fractions.empty());
    // The fraction is not clamped to 1: a recording that ends about 60.1 s into a limit of 60 s
    // reports about 1.002.
    EXPECT_GT(fractions.back(), 1.0f);
    EXPECT_LT(fractions.back(), 1.01f);
    EXPECT_GT(frames, 600);
    EXPECT_FALSE(recorders[0]->frames.empty());
    // The fake posts one completion for each FinishWriting, so a second call would report the file
    // twice.
    EXPECT_EQ(recorders[0]->finishCalls, 1);
    EXPECT_FALSE(recorders[0]->BlockSizes().empty()) << "granted: with sound";

    scene.RunUntil([&] { return !paths.empty(); }, 2);
    EXPECT_THAT(paths, testing::ElementsAre("/data/recordings/fake.mp4"));
    EXPECT_FALSE(Watermark()->ActiveSelf());
    EXPECT_EQ(RecordingController::LastRecordingPath(), "/data/recordings/fake.mp4");
    EXPECT_EQ(RecordingController::LastRecordingPath(), "") << "taken once";
}

TEST_F(RecordingControllerTest, AShorterLimitHoldsForOneRecordingOnly) {
    // The short limit comes first on purpose: if it stuck to the controller, the second recording
    // would end near 30 s and miss its lower bound of 60.
    for (float limit : {30.0f, 60.0f}) {
        SCOPED_TRACE(limit);
        controller->StartRecording(limit);
        scene.RunUntil([&] { return !controller->IsRecording(); }, 700);
        EXPECT_GT(lastSeconds, limit);
        EXPECT_LT(lastSeconds, limit + 0.2f);
        // Waits for this recording's path before the next start. The list is not cleared between
        // passes, so it holds one path after the first and two after the second.
        scene.RunUntil([&] { return paths.size() == (limit == 30.0f ? 1u : 2u); }, 2);
    }
}

TEST_F(RecordingControllerTest, StartingWhileRecordingIsLoggedAndIgnored) {
    controller->StartRecording(60);
    // No frame runs between the two starts, so the second is turned away while the first still
    // waits for its permission.
    controller->StartRecording(60);
    EXPECT_TRUE(scene.Log().Contains("VideoRecorder already recording"));
    scene.RunFrames(2);
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(RecordingControllerTest, AStopWithoutEventReportsAnEmptyPathAndKeepsNoPath) {
    controller->StartRecording(60);
    // 20 frames are 2 s, well past the warm-up, so there is a real recording to stop.
    scene.RunFrames(20);
    controller->StopRecording(true);
    scene.RunUntil([&] { return !paths.empty(); }, 2);
    // The fake reports its fixed path whatever happens, so the empty string is the controller's
    // doing.
    EXPECT_THAT(paths, testing::ElementsAre(""));
    EXPECT_EQ(RecordingController::LastRecordingPath(), "");
}

TEST_F(RecordingControllerTest, AStopDuringTheWarmUpFinishesAtOnceWithoutFramesOrSound) {
    controller->StartRecording(60);
    scene.RunFrames(3);  // the answer and a few frames, short of 0.7 s
    ASSERT_EQ(recorders.size(), 1u);
    controller->StopRecording(false);
    // Checked before another frame runs: the stop itself has to finish the recorder, not a later
    // update.
    EXPECT_EQ(recorders[0]->finishCalls, 1);
    // Takes the scene to about 1.3 s, past the 0.7 s of warm-up, so a warm-up that kept running
    // would show up as frames or sound.
    scene.RunFrames(10);
    EXPECT_TRUE(recorders[0]->frames.empty());
    EXPECT_TRUE(recorders[0]->BlockSizes().empty());
    EXPECT_EQ(controller->cameraInput, nullptr);
}

TEST_F(RecordingControllerTest, ARefusedPermissionGivesASilentRecording) {
    permission->SetGrants(false);
    controller->StartRecording(60);
    scene.RunFrames(20);
    controller->StopRecording(false);
    ASSERT_EQ(recorders.size(), 1u);
    // Pictures do not depend on the permission. Their presence shows that capture had begun, so
    // the missing sound is not just a stop that came too early.
    EXPECT_FALSE(recorders[0]->frames.empty());
    EXPECT_TRUE(recorders[0]->BlockSizes().empty());
    EXPECT_EQ(engine::Preferences::GetString("mic"), "false");
}

TEST_F(RecordingControllerTest, AStopWhileThePermissionIsAskedCancelsTheStart) {
    // Holds the answer back so that the stop falls between the question and the answer. The late
    // answer must not bring the cancelled start back to life.
    permission->SetHoldAnswers(true);
    controller->StartRecording(60);
    scene.RunFrames(2);
    controller->StopRecording(false);
    EXPECT_FALSE(controller->IsRecording());
    permission->AnswerPending();
    scene.RunFrames(20);
    EXPECT_TRUE(requests.empty()) << "no recorder for a cancelled start";
    EXPECT_FALSE(Watermark()->ActiveSelf());

    // With answers no longer held, two frames are enough for a request. The cancelled start left
    // none behind, so the count is one.
    permission->SetHoldAnswers(false);
    controller->StartRecording(60);  // and the next press starts again
    scene.RunFrames(2);
    EXPECT_EQ(requests.size(), 1u);
}

}  // namespace
}  // namespace quillora
