// A whole recording through the real recorder: a rendered scene, the tone
// standing in for the microphone, the null audio device on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/engine/main_thread_queue.h"
#include "platform/engine/preferences.h"
#include "platform/engine/render/mesh.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "platform/recorder/mp4_recorder.h"
#include "quillora/recording/audio_mic_input.h"
#include "quillora/recording/recording_controller.h"
#include "tests/quillora/recording/recording_fakes.h"
#include "tests/support/media_probe.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using testing_support::ProbeMedia;
using testing_support::ProbeNumber;
using testing_support::StreamsOf;

// The picture check at the end compares these channels as bytes: 0.1 becomes 25.5, 0.6 becomes 153
// and 0.5 becomes 127.5.
constexpr engine::Color kTeal{0.1f, 0.6f, 0.5f, 1.0f};
constexpr engine::Color kOrange{1.0f, 0.5f, 0.0f, 1.0f};

// Records about two seconds, waits for the encoder and then checks the file from three sides:
// where it lies, what streams a probe finds in it, and the colours of its first decoded picture.
TEST(RecordingToFileTest, ARenderedSceneWithAToneBecomesAnMP4ThatPlaysAnywhere) {
    testing_support::TestScene scene(30);
    testing_support::TempDataPath data;
    std::string error;
    ASSERT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
    // The 1000 x 800 video expected below is not the panel's size; this test leaves the
    // controller's frame size as it is.
    engine::Screen::SetPanel(1080, 2400, 420);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    auto settings = engine::Settings::Current();
    settings.microphone = "tone";
    engine::Settings::Set(settings);
    // A refused permission leaves "false" under this key. This recording needs its sound, since an
    // audio stream is expected in the file.
    engine::Preferences::SetString("mic", "true");

    auto* camera = scene.CreateObject("Main Camera")->AddComponent<engine::Camera>();
    camera->SetBackgroundColor(kTeal);
    engine::Object* quad = scene.CreateObject("Page");
    // One unit wide and three units in front of the camera, the quad covers the middle of the view
    // and leaves the corners to the background.
    quad->GetTransform()->SetPosition({0.0f, 0.0f, -3.0f});
    auto* renderer = quad->AddComponent<engine::MeshRenderer>();
    renderer->SetMesh(engine::Mesh::Quad(1.0f, 1.0f));
    engine::Material material;
    material.SetColor(kOrange);
    // Unlit, so the recorded colour is the material's own and can be compared with kOrange.
    material.SetLit(false);
    renderer->SetMaterial(material);
    scene.CreateObject("Mic")->AddComponent<AudioMicInput>();
    auto* controller = scene.CreateObject("Recording")->AddComponent<RecordingController>();
    controller->recorderFactory = [](RecordingController::RecorderRequest r) {
        recorder::MP4RecorderOptions options;
        options.waitWhenFull = true;  // a busy machine must not change the file
        return std::make_shared<recorder::MP4Recorder>(r.width, r.height, r.frameRate, r.sampleRate,
                                                       r.channelCount, r.completion, r.bitrate,
                                                       r.keyframeInterval, options);
    };
    // Timestamps follow frame time, so the length of the file does not depend on how fast the
    // machine renders.
    controller->clockFactory = [] { return std::make_shared<testing_support::FrameTimeClock>(); };
    std::string path;
    // A flag of its own, because an empty path is a possible report too and must not keep the wait
    // going.
    bool completed = false;
    controller->completed.AddListener([&](const std::string& p) {
        path = p;
        completed = true;
    });
    scene.RunFrames(1);

    controller->StartRecording(60);
    // cameraInput can still be null in the first frames, hence the test before its use. Warm-up
    // and two seconds take about 81 frames at 30 a second, well within 200.
    scene.RunUntil(
        [&] { return controller->cameraInput && controller->cameraInput->secondRecorded >= 2.0f; },
        200);
    // Read before the stop, since cameraInput may be null afterwards.
    const float recorded = controller->cameraInput->secondRecorded;
    controller->StopRecording(false);
    scene.RunUntil(
        [&] {
            // Encoding takes real time while scene frames cost little. Waiting for queued work
            // keeps the loop from using up its frames before the file is done.
            engine::MainThreadQueue::Instance().WaitForWork(std::chrono::milliseconds(50));
            return completed;
        },
        100000);

    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), data.Path() / "recordings");
    auto probe = ProbeMedia(path);
    ASSERT_TRUE(probe.is_object());
    auto video = StreamsOf(probe, "video");
    auto audio = StreamsOf(probe, "audio");
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0]["codec_name"], "h264");
    EXPECT_EQ(video[0]["width"], 1000);
    EXPECT_EQ(video[0]["height"], 800);
    EXPECT_NEAR(ProbeNumber(video[0]["avg_frame_rate"]), 30.0, 0.5);
    EXPECT_EQ(audio[0]["codec_name"], "aac");
    EXPECT_EQ(audio[0]["channels"], 2);
    const double frame = 1.0 / 30;
    // The last picture is shown for one frame after its timestamp, so 2.0 s recorded make a file
    // of about 2.033 s.
    EXPECT_NEAR(ProbeNumber(probe["format"]["duration"]), recorded + frame, frame);
    EXPECT_NEAR(ProbeNumber(video[0]["start_time"]), ProbeNumber(audio[0]["start_time"]), frame);
    EXPECT_NEAR(ProbeNumber(video[0]["duration"]), ProbeNumber(audio[0]["duration"]), frame);

    // The page in the middle of the view, the background around it.
    auto picture = testing_support::DecodeFirstPicture(path);
    ASSERT_EQ(picture.width, 1000);
    // The 40 x 40 patch is centred on (500, 400), the middle of the picture. Averaging and the
    // tolerance of 16 allow for lossy compression.
    auto middle = picture.Mean(480, 380, 40, 40);
    auto corner = picture.Mean(10, 10, 40, 40);
    EXPECT_NEAR(middle[0], 255, 16);
    EXPECT_NEAR(middle[1], 128, 16);
    EXPECT_NEAR(middle[2], 0, 16);
    EXPECT_NEAR(corner[0], 0.1 * 255, 16);
    EXPECT_NEAR(corner[1], 0.6 * 255, 16);
    EXPECT_NEAR(corner[2], 0.5 * 255, 16);
    // Panel and orientation are static and would otherwise carry over into later tests.
    engine::Screen::Reset();
}

}  // namespace
}  // namespace quillora
