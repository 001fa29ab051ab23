/*
 * Checks that microphone input reaches the recorder only between a successful start and a stop.
 * StarMic begins a start that finishes over later frames, IsReady tells when sound is arriving,
 * and from then on blocks are committed to a fake recorder that notes their sizes. Permission
 * comes from preferences and the device from engine settings, so both can be changed per test.
 */
#include "quillora/recording/audio_mic_input.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/audio/microphone.h"
#include "platform/engine/preferences.h"
#include "platform/engine/settings.h"
#include "tests/quillora/recording/recording_fakes.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using testing_support::FakeRecorder;

class AudioMicInputTest : public ::testing::Test {
  protected:
    AudioMicInputTest() {
        UseMicrophone("tone");
        mic = scene.CreateObject("Mic")->AddComponent<AudioMicInput>();
        scene.RunFrames(1);  // Start makes the source
    }

    // Copies the current settings and changes one field, leaving the others as they were.
    static void UseMicrophone(const std::string& setting) {
        auto settings = engine::Settings::Current();
        settings.microphone = setting;
        engine::Settings::Set(settings);
    }
    // The permission is stored as text, not as a flag, under the key "mic".
    static void Grant(bool granted) {
        engine::Preferences::SetString("mic", granted ? "true" : "false");
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    AudioMicInput* mic = nullptr;
    std::shared_ptr<FakeRecorder> recorder =
        std::make_shared<FakeRecorder>(recorder::FrameSize{1000, 800}, nullptr);
    std::shared_ptr<testing_support::StepClock> clock =
        std::make_shared<testing_support::StepClock>();
};

TEST_F(AudioMicInputTest, CommitsOutputSizedBlocksOnceTheMicrophoneDelivers) {
    Grant(true);
    mic->StarMic(recorder, clock);
    EXPECT_FALSE(mic->IsReady());
    EXPECT_EQ(engine::Microphone::GetPosition(""), 0);
    // Nothing is ready in the frame of the call itself; the microphone gets up to five frames to
    // deliver its first samples.
    scene.RunUntil([&] { return mic->IsReady(); }, 5);
    EXPECT_GT(engine::Microphone::GetPosition(""), 0);
    EXPECT_TRUE(recorder->BlockSizes().empty()) << "nothing before the microphone was ready";

    scene.RunUntil([&] { return recorder->BlockSizes().size() >= 3; }, 60);
    for (std::size_t size : recorder->BlockSizes()) {
        // Samples are interleaved by channel, so a block that is no multiple of the channel count
        // would end partway through a sample frame.
        EXPECT_EQ(size % engine::AudioOutput::Channels(), 0u);
        EXPECT_GT(size, 0u);
    }

    mic->StopMic();
    EXPECT_FALSE(mic->IsReady());
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
    auto committed = recorder->BlockSizes().size();
    scene.RunFrames(10);
    EXPECT_EQ(recorder->BlockSizes().size(), committed) << "nothing after StopMic";
    // One owner is left, the fixture itself, so the input holds no reference after stopping.
    EXPECT_EQ(recorder.use_count(), 1) << "the recorder was let go";
}

TEST_F(AudioMicInputTest, WithoutPermissionOrMicrophoneNothingIsCaptured) {
    // Each case has just one thing wrong: the first has a working microphone, the second has
    // permission. That way neither check can hide behind the other.
    struct Case {
        const char* what;
        bool granted;
        const char* microphone;
    } cases[] = {{"permission refused", false, "tone"}, {"no microphone", true, "none"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grant(c.granted);
        UseMicrophone(c.microphone);
        mic->StarMic(recorder, clock);
        scene.RunFrames(30);
        EXPECT_FALSE(mic->IsReady());
        EXPECT_FALSE(engine::Microphone::IsRecording(""));
        EXPECT_TRUE(recorder->BlockSizes().empty());
        // Also shows that stopping is allowed when the start never succeeded, and leaves the
        // component ready for the next case.
        mic->StopMic();
    }
}

TEST_F(AudioMicInputTest, AStopWhileStartingCancelsTheCapture) {
    Grant(true);
    mic->StarMic(recorder, clock);
    // No frame has run yet, so the start is still pending. The 30 frames that follow would let it
    // finish if the stop had not cancelled it.
    mic->StopMic();
    scene.RunFrames(30);
    EXPECT_FALSE(mic->IsReady());
    EXPECT_FALSE(engine::Microphone::IsRecording(""));
    EXPECT_TRUE(recorder->BlockSizes().empty());
    EXPECT_EQ(recorder.use_count(), 1);
}

}  // namespace
}  // namespace quillora
