/*
 * Steps a test scene frame by frame, letting the video decoders and the web worker catch up before
 * the condition is looked at.
 */
#include "tests/support/media.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/video/video_player.h"
#include "platform/engine/web_worker.h"
#include "tests/support/patience.h"

namespace testing_support {
namespace {

void Settle() {
    engine::VideoPlayer::WaitUntilDecoded();
    engine::WebWorker::Instance().WaitUntilIdle(Patience);
}

}  // namespace

int RunDecodedUntil(const TestScene& scene, const std::function<bool()>& condition, int maxFrames) {
    for (int frames = 0; frames < maxFrames; ++frames) {
        Settle();
        if (condition()) return frames;
        scene.RunFrames(1);
    }
    // The loop checks before each frame, so the last frame still needs this check.
    Settle();
    if (condition()) return maxFrames;
    ADD_FAILURE() << "RunDecodedUntil: the condition did not hold after " << maxFrames << " frames";
    return maxFrames;
}

}  // namespace testing_support
