#include "platform/engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/engine/audio/audio_output.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

constexpr int kBlock = AudioOutput::BlockFrames();

// A mono clip whose sample n is n + 1, so any sample seen tells where it came from.
AudioClip CountingClip(int frames) {
    AudioClip clip = AudioClip::Create("count", frames, 1, AudioOutput::OutputSampleRate());
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i) samples[i] = static_cast<float>(i + 1);
    clip.SetData(samples, 0);
    return clip;
}

// What the audio thread handed the handler, read by the test between frames.
struct BlockLog {
    std::atomic<int> blocks{0};
    std::atomic<float> firstLeft{0}, firstRight{0}, lastLeft{0};
    AudioSource::BlockHandler Handler() {
        return [this](std::span<float> samples, int channels) {
            if (blocks++ == 0) {
                firstLeft = samples[0];
                firstRight = samples[1];
            }
            lastLeft = samples[samples.size() - channels];
        };
    }
};

struct AudioSourceTest : testing::Test {
    testing_support::TestScene scene;
    AudioSource* source = scene.CreateObject("Speaker")->AddComponent<AudioSource>();
    BlockLog log;
    void SetUp() override {
        source->playOnAwake = false;
        source->SetBlockHandler(log.Handler());
    }
};

TEST_F(AudioSourceTest, TheNullDeviceMixesTheBlocksDueByEachFrame) {
    EXPECT_EQ(AudioOutput::DeviceName(), "null");
    source->SetClip(CountingClip(60 * kBlock));
    source->Play();
    scene.RunFrames(61);  // frame 60 starts at one second: 48000 frames are due
    EXPECT_EQ(AudioOutput::MixedFrames(), 48000 / kBlock * kBlock);
    EXPECT_EQ(log.blocks.load(), 48000 / kBlock);
}

TEST_F(AudioSourceTest, HandlerGetsTheClipSpreadOverTheOutputChannelsEvenWhenMuted) {
    source->SetClip(CountingClip(3 * kBlock));
    source->SetMute(true);
    source->SetVolume(0.25f);
    source->Play();
    scene.RunUntil([&] { return !source->IsPlaying(); }, 120);

    EXPECT_EQ(log.blocks.load(), 3);
    EXPECT_EQ(log.firstLeft.load(), 1.0f);  // volume and mute apply after the handler
    EXPECT_EQ(log.firstRight.load(), 1.0f);
    EXPECT_EQ(log.lastLeft.load(), 3.0f * kBlock);
}

TEST_F(AudioSourceTest, LoopingWrapsAndPauseOrARemovedHandlerStopsTheBlocks) {
    source->SetClip(CountingClip(kBlock + kBlock / 2));
    source->SetLoop(true);
    source->Play();
    scene.RunUntil([&] { return log.blocks.load() >= 2; }, 120);
    EXPECT_EQ(log.lastLeft.load(), static_cast<float>(kBlock / 2));  // wrapped mid-block
    EXPECT_TRUE(source->IsPlaying());

    source->Pause();
    int seen = log.blocks.load();
    scene.RunFrames(30);
    EXPECT_EQ(log.blocks.load(), seen);

    source->UnPause();
    scene.RunUntil([&] { return log.blocks.load() > seen; }, 120);
    source->SetBlockHandler(nullptr);  // from here on the old handler is never called
    seen = log.blocks.load();
    scene.RunFrames(30);
    EXPECT_EQ(log.blocks.load(), seen);
}

}  // namespace
}  // namespace engine
