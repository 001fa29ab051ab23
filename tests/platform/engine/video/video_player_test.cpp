/*
 * Plays short sample videos in a test scene and checks what a user of VideoPlayer gets: picture
 * size and colours, frame number, playback time, end notifications and errors. A test sets the
 * address, prepares or plays, and then uses RunUntil to run the scene until a condition holds or
 * the frame limit is reached. The listener added in SetUp counts the end notifications in
 * loopPoints, which the tests read back.
 */
#include "platform/engine/video/video_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/engine/audio/audio_source.h"
#include "tests/support/media.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

using testing_support::MediaPath;

struct Rgb {
    int r, g, b;
};

// Rows are stored from the top, so y needs no flip here. Alpha, the fourth byte, is left out.
Rgb RgbAt(const Texture2D& texture, int x, int y) {  // y from the top
    const auto pixels = texture.Pixels();
    const std::size_t at = (static_cast<std::size_t>(y) * texture.Width() + x) * 4;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

// Wide margins, because decoded video seldom gives back the exact colours that went in.
bool IsRed(Rgb c) {
    return c.r > 200 && c.g < 60 && c.b < 60;
}
bool IsBlue(Rgb c) {
    return c.b > 200 && c.r < 60 && c.g < 60;
}

struct VideoPlayerTest : ::testing::Test {
    // Members are initialised in the order declared: page needs scene, and player needs page.
    testing_support::TestScene scene;
    Object* page = scene.CreateObject("Page");
    VideoPlayer* player = page->AddComponent<VideoPlayer>();
    int loopPoints = 0;

    void SetUp() override {
        player->playOnAwake = false;
        player->loopPointReached.AddListener([this](VideoPlayer*) { ++loopPoints; });
    }
    void RunUntil(const std::function<bool()>& condition, int maxFrames = 240) {
        testing_support::RunDecodedUntil(scene, condition, maxFrames);
    }
};

TEST_F(VideoPlayerTest, PlaysOnTheAudioClockAndNotifiesTheEndOnce) {
    auto* speaker = page->AddComponent<AudioSource>();
    speaker->playOnAwake = false;
    std::atomic<int> loudBlocks{0};
    speaker->SetBlockHandler([&](std::span<float> samples, int) {
        // Counts a block once, at its first sample above 0.05, and then leaves it; a silent block
        // adds nothing.
        for (float s : samples) {
            if (s > 0.05f) {
                ++loudBlocks;
                return;
            }
        }
    });
    player->SetTargetAudioSource(0, speaker);
    player->SetUrl(MediaPath("landscape.mp4"));

    player->Prepare();
    RunUntil([&] { return player->IsPrepared(); });
    ASSERT_EQ(player->Width(), 160);
    ASSERT_EQ(player->Height(), 90);
    EXPECT_EQ(player->Frame(), 0);  // the first picture is there before playing
    EXPECT_TRUE(IsRed(RgbAt(player->Texture(), 5, 5)));
    EXPECT_TRUE(IsBlue(RgbAt(player->Texture(), 150, 80)));

    speaker->Play();
    player->Play();
    RunUntil([&] { return player->Frame() >= 15; });
    EXPECT_TRUE(player->IsPlaying());
    // Frame 15 at 30 frames a second is due at 15 / 30 = 0.5 s.
    EXPECT_NEAR(player->PlaybackTime(), 0.5, 0.05);
    RunUntil([&] { return loopPoints > 0; });
    // Runs on past the end, so that a second notification would show up in the count.
    scene.RunFrames(30);

    EXPECT_EQ(loopPoints, 1);
    EXPECT_FALSE(player->IsPlaying());
    // The last picture stays: 30 frames counted from 0 end at 29.
    EXPECT_EQ(player->Frame(), 29);
    EXPECT_GT(loudBlocks.load(), 30);  // a second of sine reached the output
}

TEST_F(VideoPlayerTest, PortraitVideoIsTurnedUprightAndKeepsItsFrameTimes) {
    player->SetUrl(MediaPath("portrait.mov"));
    player->Play();
    RunUntil([&] { return player->IsPlaying(); });
    ASSERT_EQ(player->Width(), 90);
    ASSERT_EQ(player->Height(), 160);
    // The coded top-left corner is the top-right corner once turned clockwise.
    EXPECT_TRUE(IsRed(RgbAt(player->Texture(), 85, 5)));
    // This corner was the coded bottom-left. Checking it too catches a picture turned the wrong
    // way.
    EXPECT_TRUE(IsBlue(RgbAt(player->Texture(), 5, 5)));

    // Frames 0-14 come every 1/30 s, the rest every 1/10 s: frame 16 is due at 0.6 s.
    RunUntil([&] { return player->Frame() >= 16; });
    EXPECT_EQ(player->Frame(), 16);
    EXPECT_NEAR(player->PlaybackTime(), 0.6, 1.0 / 60 + 1e-3);

    player->SetFrame(0);  // rewinding shows the opening picture again
    // The frame number was 16 before the seek, so reaching 0 shows that the rewind has taken
    // effect.
    RunUntil([&] { return player->Frame() == 0; });
    EXPECT_TRUE(IsRed(RgbAt(player->Texture(), 85, 5)));
}

TEST_F(VideoPlayerTest, LoopingStartsAgainAfterEachNotification) {
    player->SetUrl(MediaPath("portrait.mov"));
    player->isLooping = true;
    player->Play();
    // Two passes through the file take longer than one, hence a limit above the default 240.
    RunUntil([&] { return loopPoints == 2; }, 400);
    EXPECT_TRUE(player->IsPlaying());
}

class VideoPlayerErrorTest : public VideoPlayerTest,
                             public ::testing::WithParamInterface<std::string> {};

TEST_P(VideoPlayerErrorTest, ABadFileGivesAnErrorStateAndALogLine) {
    const std::string path = MediaPath(GetParam());
    std::string reported;
    player->errorReceived.AddListener(
        [&](VideoPlayer*, const std::string& message) { reported = message; });
    player->SetUrl(path);
    player->Play();
    RunUntil([&] { return !reported.empty(); });

    // Searching backwards from position 0 can match at the very start alone, so this tests a
    // prefix; the reason after it may vary by file.
    EXPECT_EQ(reported.rfind("VideoPlayer: cannot play " + path + ": ", 0), 0u) << reported;
    EXPECT_TRUE(scene.Log().Contains(reported));
    // Further frames must not bring the player out of its error state or report an end.
    scene.RunFrames(10);
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(loopPoints, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, VideoPlayerErrorTest,
                         ::testing::Values("missing.mp4", "truncated.mp4", "not_a_video.mp4"));

}  // namespace
}  // namespace engine
