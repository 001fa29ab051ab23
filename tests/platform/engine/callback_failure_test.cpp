/*
 * Checks that an exception leaving a callback, queued work or a stage hook becomes a log line and
 * does not stop the frame. In the first test two recorders write to one journal, so the order of
 * calls across both objects is compared as a single list, while the scene's log holds the failures
 * apart from it. The second test hangs its hooks on the FrameLoop instance itself and has to take
 * them off again.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/frame_loop.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/time.h"
#include "tests/platform/engine/recorder.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

using test::Journal;
using test::Recorder;

TEST(CallbackFailureTest, AThrowingCallbackIsLoggedAndTheFrameAndLaterFramesGoOn) {
    testing_support::TestScene scene;
    Journal journal;
    auto* faulty = scene.CreateObject("faulty")->AddComponent<Recorder>(journal);
    auto* healthy = scene.CreateObject("healthy")->AddComponent<Recorder>(journal);
    faulty->onStart = [] { throw std::runtime_error("no start"); };
    // The recorder journals a callback before it runs the hook, so "faulty Update" is listed
    // although the hook throws. A failed Start does not hold Update back either.
    faulty->onUpdate = [] { throw std::runtime_error("boom"); };
    healthy->onUpdate = [&] {
        // Posts in the first frame alone, so the second frame adds nothing after its LateUpdates.
        if (Time::FrameCount() == 0) {
            MainThreadQueue::Instance().Post([] { throw std::logic_error("late"); });
            // Queued behind the throwing item to show that one failure does not drop the rest of
            // the queue.
            MainThreadQueue::Instance().Post([&] { journal.push_back("queued work"); });
        }
    };
    scene.RunFrames(2);

    EXPECT_FALSE(FrameLoop::Instance().InFrame());
    EXPECT_EQ(journal, (Journal{
                           "faulty Awake",
                           "faulty OnEnable",
                           "healthy Awake",
                           "healthy OnEnable",
                           "faulty Start",
                           "healthy Start",
                           "faulty Update",
                           "healthy Update",
                           "faulty LateUpdate",
                           "healthy LateUpdate",
                           "queued work",
                           "faulty Update",
                           "healthy Update",
                           "faulty LateUpdate",
                           "healthy LateUpdate",
                       }));
    EXPECT_EQ(scene.Log().Lines(), (std::vector<std::string>{
                                       "Start on faulty failed: no start",
                                       "Update on faulty failed: boom",
                                       "Main-thread work failed: late",
                                       "Update on faulty failed: boom",
                                   }));
}

TEST(CallbackFailureTest, AThrowingStageHookLeavesTheFrameLoopUsable) {
    testing_support::TestScene scene;
    int renders = 0;
    auto& loop = FrameLoop::Instance();
    // An int carries no what() text, hence "unknown exception" in the log, once for each of the
    // two frames.
    auto failing = loop.AddStageHook(FrameStage::Tweens, [] { throw 7; });
    auto counting = loop.AddStageHook(FrameStage::Rendering, [&] { ++renders; });
    scene.RunFrames(2);
    loop.RemoveStageHook(failing);
    // This hook holds a reference to the local renders, so it must be gone before the test
    // returns.
    loop.RemoveStageHook(counting);

    EXPECT_EQ(renders, 2);
    EXPECT_EQ(scene.Log().Lines(), (std::vector<std::string>{
                                       "Frame stage hook failed: unknown exception",
                                       "Frame stage hook failed: unknown exception",
                                   }));
}

}  // namespace
}  // namespace engine
