#include "platform/engine/video/video_decoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/media.h"
#include "tests/support/patience.h"

namespace engine::detail {
namespace {

// Four frames fill the queue while the H.264 decoder still holds the last
// ones, so the worker waits for room in the middle of draining at the end of
// the file. A seek there must restart the file, not leave it ended: before,
// the seek's frames never came and WaitUntilSettled waited for ever.
TEST(VideoDecoderTest, SeekWhileDrainingAtTheEndDecodesAgain) {
    VideoDecoder decoder(testing_support::MediaPath("four_frames.mp4"), nullptr);
    decoder.WaitUntilSettled();
    ASSERT_EQ(decoder.GetState(), VideoDecoder::State::Ready) << decoder.Error();
    decoder.Seek(0);
    const auto deadline = std::chrono::steady_clock::now() + testing_support::Patience;
    while (!decoder.FrontPts() && !decoder.Finished() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(decoder.FrontPts());
    EXPECT_DOUBLE_EQ(*decoder.FrontPts(), 0.0);
    decoder.WaitUntilSettled();
    EXPECT_FALSE(decoder.Finished());
}

}  // namespace
}  // namespace engine::detail
