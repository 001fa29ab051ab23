#include "platform/engine/audio/microphone.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/engine/settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

// Changes a copy of the current settings and puts it back, so the other settings stay as they
// were. It has to run before Start.
void UseMicrophone(const std::string& setting) {
    auto settings = Settings::Current();
    settings.microphone = setting;
    Settings::Set(settings);
}

// A 16-bit stereo WAV whose left and right sample n are +v and -v/2, v = n / frames.
void WriteWav(const std::filesystem::path& path, int frames, int rate) {
    // Writes the lowest byte first, as WAV requires: 0x0102 in two bytes becomes 02 01.
    auto le = [](std::ofstream& out, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    std::ofstream out(path, std::ios::binary);
    const std::uint32_t data = static_cast<std::uint32_t>(frames) * 4;
    out << "RIFF";
    // The size counts all that follows this field: 4 bytes for WAVE, 24 for the fmt chunk, 8 for
    // the data header, then the samples. For 24000 frames that is 36 + 96000.
    le(out, 36 + data, 4);
    out << "WAVEfmt ";
    le(out, 16, 4);
    le(out, 1, 2);  // PCM
    le(out, 2, 2);
    le(out, static_cast<std::uint32_t>(rate), 4);
    le(out, static_cast<std::uint32_t>(rate) * 4, 4);
    le(out, 4, 2);
    le(out, 16, 2);
    out << "data";
    le(out, data, 4);
    for (int n = 0; n < frames; ++n) {
        auto v = static_cast<std::int16_t>(16000.0 * n / frames);
        le(out, static_cast<std::uint16_t>(v), 2);
        // The cast to unsigned keeps the bits of a negative sample: for v = 8000 the right one is
        // -4000, or 0xF060.
        le(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(-v / 2)), 2);
    }
}

TEST(MicrophoneTest, TheToneFillsTheClipAsTimePassesAndEnds) {
    testing_support::TestScene scene;  // 60 frames per second
    UseMicrophone("tone");
    EXPECT_THAT(Microphone::Devices(), testing::ElementsAre("Tone generator"));
    AudioClip clip = Microphone::Start("", true, 1, 48000);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip.Channels(), 1);
    EXPECT_EQ(clip.Frames(), 48000);
    EXPECT_TRUE(Microphone::IsRecording(""));
    EXPECT_EQ(Microphone::GetPosition(""), 0) << "the device delivers from the next frame on";
    scene.RunFrames(1);
    EXPECT_EQ(Microphone::GetPosition(""), 4800) << "what is due, and 100 ms ahead";
    scene.RunFrames(60);
    // After 60 more frames one second is due, and 52800 samples wrap to 4800.
    EXPECT_EQ(Microphone::GetPosition(""), (48000 + 4800) % 48000) << "a ring";
    std::vector<float> samples(48);
    clip.GetData(samples, 0);
    // The wrap has overwritten this sample, but 440 whole cycles fit into the ring, so the value
    // is the same as in the first round.
    EXPECT_NEAR(samples[12], 0.25f * std::sin(2 * M_PI * 440 * 12 / 48000.0), 1e-5);
    Microphone::End("");
    EXPECT_FALSE(Microphone::IsRecording(""));
}

TEST(MicrophoneTest, AFileStandsInMixedToMonoAtTheClipsRateAndAnUnloopedClipEndsFull) {
    testing_support::TestScene scene;
    testing_support::TempDir dir;
    auto wav = dir.Path() / "voice.wav";
    WriteWav(wav, 24000, 24000);  // one second at half the rate
    UseMicrophone(wav.string());
    AudioClip clip = Microphone::Start(wav.string(), false, 1, 48000);
    ASSERT_TRUE(clip);
    scene.RunUntil([] { return !Microphone::IsRecording(""); }, 120);
    EXPECT_EQ(Microphone::GetPosition(""), 48000);
    std::vector<float> samples(48000);
    clip.GetData(samples, 0);
    // (v - v/2) / 2 per frame, v rising to ~0.49 over the second.
    EXPECT_NEAR(samples[24000], 0.25f * 16000.0f / 32768 * 0.5f, 2e-3);
}

TEST(MicrophoneTest, NoDeviceOrABadFileGivesNoClip) {
    testing_support::TestScene scene;
    testing_support::TempDir dir;
    UseMicrophone("none");
    EXPECT_TRUE(Microphone::Devices().empty());
    EXPECT_FALSE(Microphone::Start("", true, 10, 48000));
    std::ofstream(dir.Path() / "noise.wav") << "not a wav";
    UseMicrophone((dir.Path() / "noise.wav").string());
    EXPECT_FALSE(Microphone::Start("", true, 10, 48000));
    EXPECT_TRUE(scene.Log().Contains("Microphone: cannot use " +
                                     (dir.Path() / "noise.wav").string() + ": not a WAV file"));
    EXPECT_FALSE(Microphone::IsRecording(""));
}

}  // namespace
}  // namespace engine
