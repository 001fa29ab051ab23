/*
 * Checks in which frame a coroutine routine resumes, how nested routines take turns, and what
 * becomes of their frames when a routine is ended early or throws. A Runner component starts the
 * routine from its Start; the routine, its guards and the lifecycle callbacks all write lines
 * stamped with the frame number into one journal. The tests step a scene frame by frame and
 * compare the whole journal, so the order of lines counts as much as their content.
 */
#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "tests/platform/engine/recorder.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

using test::Journal;

// Read at the moment of the call, so the stamp tells a callback made at once from one put off to a
// later frame.
std::string Frame() {
    return std::to_string(Time::FrameCount());
}

// Runs whatever routine the test hands it, from the object's Start.
class Runner : public Behaviour {
  public:
    using Body = std::function<Routine(Runner&)>;
    Runner(Journal& journal, Body body) : journal(journal), _body(std::move(body)) {}

    Journal& journal;
    RoutineHandle handle;

  protected:
    // The handle is stored after StartCoroutine returns, so a routine that uses it must pass a
    // wait first.
    void Start() override { handle = StartCoroutine(_body(*this)); }
    void LateUpdate() override { journal.push_back("LateUpdate " + Frame()); }
    void OnDisable() override { journal.push_back("OnDisable " + Frame()); }
    void OnDestroy() override { journal.push_back("OnDestroy " + Frame()); }

  private:
    // Kept for the runner's whole life because a coroutine lambda's captures live in the closure,
    // not in the coroutine frame. A body that captures something reads it after a wait, when a
    // temporary closure would be gone.
    Body _body;
};

// Records its end, whether the routine finished or its frame was destroyed.
struct Guard {
    Journal& journal;
    // As a local of a coroutine the guard lives in its frame across waits, so this line marks when
    // that frame went away.
    ~Guard() { journal.push_back("cleanup " + Frame()); }
};

// The name becomes the suffix of the gtest name, so it must be unique in its suite and free of
// spaces and punctuation.
struct WaitCase {
    const char* name;
    std::function<Routine(Runner&)> body;
    Journal expected;
};

// The seconds are copied into the coroutine frame, but the runner is held by reference and must
// still exist when the wait ends.
Routine AwaitSeconds(Runner& r, float seconds) {
    co_await WaitForSeconds{seconds};
    r.journal.push_back("resumed " + Frame());
}

class RoutineWaitTest : public ::testing::TestWithParam<WaitCase> {};

// Runner notes a LateUpdate in each frame it is active; tests that are not about the order within
// a frame remove these lines before comparing.
void DropLateUpdates(Journal& journal) {
    std::erase_if(journal, [](const std::string& line) { return line.starts_with("LateUpdate"); });
}

// The routine starts in frame 0; a wait resumes once, in the first frame whose time reaches it.
TEST_P(RoutineWaitTest, ResumesInTheExactFrame) {
    testing_support::TestScene scene;
    Journal journal;
    scene.CreateObject("runner")->AddComponent<Runner>(journal, GetParam().body);
    auto resumed = [&] {
        return std::ranges::any_of(journal,
                                   [](const auto& line) { return line.starts_with("resumed"); });
    };
    // The bound lies above the latest expected frame, 120, so a wait that never ends fails the
    // comparison below instead of hanging.
    scene.RunUntil(resumed, 200);
    scene.RunFrames(2);  // and never again
    DropLateUpdates(journal);
    EXPECT_EQ(journal, GetParam().expected);
}

// The expected numbers follow from steps of 1/60 second with frame 0 at time zero: 0.7 s x 60 =
// frame 42. A wait of zero seconds still gives up the current frame and resumes in frame 1.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineWaitTest,
    ::testing::Values(
        WaitCase{"OneSecond", [](Runner& r) { return AwaitSeconds(r, 1.0f); }, {"resumed 60"}},
        WaitCase{"SevenTenths", [](Runner& r) { return AwaitSeconds(r, 0.7f); }, {"resumed 42"}},
        WaitCase{"OneTenth", [](Runner& r) { return AwaitSeconds(r, 0.1f); }, {"resumed 6"}},
        WaitCase{"ZeroWaitsAFrame", [](Runner& r) { return AwaitSeconds(r, 0.0f); }, {"resumed 1"}},
        WaitCase{"HalfTimeScale",
                 [](Runner& r) -> Routine {
                     // At half speed one scaled second takes two real ones, hence frame 120.
                     Time::SetTimeScale(0.5f);
                     co_await WaitForSeconds{1.0f};
                     r.journal.push_back("resumed " + Frame());
                 },
                 {"resumed 120"}},
        WaitCase{"RealtimeIgnoresTimeScale",
                 [](Runner& r) -> Routine {
                     // Scaled time stands still here, so a wait that followed it would never come
                     // due; the realtime wait still ends at frame 60.
                     Time::SetTimeScale(0.0f);
                     co_await WaitForSecondsRealtime{1.0f};
                     r.journal.push_back("resumed " + Frame());
                 },
                 {"resumed 60"}},
        WaitCase{"WaitUntilChecksOncePerFrame",
                 [](Runner& r) -> Routine {
                     // The counter is a local in the coroutine frame, so the predicate may hold a
                     // reference to it across the wait. The first check comes in frame 1, not in
                     // the starting frame, so the fifth falls in frame 5.
                     int checks = 0;
                     co_await WaitUntil{[&] { return ++checks == 5; }};
                     r.journal.push_back("resumed " + Frame() + " after " + std::to_string(checks) +
                                         " checks");
                 },
                 {"resumed 5 after 5 checks"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Spans exactly one frame, which gives both the nesting test and Forever a known point at which
// the inner routine is suspended.
Routine Child(Runner& r) {
    Guard guard{r.journal};
    r.journal.push_back("child began " + Frame());
    co_await NextFrame{};
    r.journal.push_back("child ended " + Frame());
}

// LateUpdate lines stay in this journal because they mark the place within the frame: NextFrame
// resumes before LateUpdate, EndOfFrame after it.
TEST(RoutineTest, NestedRoutinesAndEndOfFrameRunAtTheirPointsOfTheFrame) {
    testing_support::TestScene scene;
    Journal journal;
    auto* runner =
        scene.CreateObject("runner")->AddComponent<Runner>(journal, [](Runner& r) -> Routine {
            r.journal.push_back("began " + Frame());
            co_await EndOfFrame{};
            r.journal.push_back("end of frame " + Frame());
            co_await NextFrame{};
            r.journal.push_back("next frame " + Frame());
            // Awaiting a child costs no frame by itself: it begins in frame 1 at once, and the
            // parent goes on in frame 2, after the child's guard has run.
            co_await Child(r);
            r.journal.push_back("after child " + Frame());
        });
    scene.RunFrames(4);
    EXPECT_EQ(journal, (Journal{
                           "began 0",
                           "LateUpdate 0",
                           "end of frame 0",  // same frame, after rendering
                           "next frame 1",
                           "child began 1",
                           "LateUpdate 1",
                           "child ended 2",
                           "cleanup 2",
                           "after child 2",
                           "LateUpdate 2",
                           "LateUpdate 3",
                       }));
    EXPECT_FALSE(runner->handle.IsRunning());
}

// Holds a guard of its own around the child's, so ending it during the child's wait must leave two
// cleanup lines, one for each coroutine frame.
Routine Forever(Runner& r) {
    Guard guard{r.journal};
    while (true) co_await Child(r);
}

// One way of ending a routine, run by both tests below: from the test between frames, and from
// within the running routine.
struct EndCase {
    const char* name;
    std::function<void(Runner&)> end;
    Journal fromOutside;  // ended between frames 0 and 1, "ended" noted right after the call
    Journal fromInside;   // ended by the routine itself in frame 1
};

class RoutineEndTest : public ::testing::TestWithParam<EndCase> {};

// Guards of the inner frame run first, then the outer one's; nothing resumes afterwards,
// and a behaviour's routines are gone before it hears OnDisable or OnDestroy.
TEST_P(RoutineEndTest, RoutineDiesWithItsBehaviourAndItsFramesAreDestroyed) {
    testing_support::TestScene scene;
    Journal journal;
    auto* runner = scene.CreateObject("runner")->AddComponent<Runner>(journal, Forever);
    scene.RunFrames(1);  // frame 0: started, inside the child's wait
    journal.clear();
    // The frame count is still 0 here. An end that acts at once therefore logs "cleanup 0" before
    // "ended", while a deferred one logs its cleanup in frame 1, after "ended".
    GetParam().end(*runner);
    journal.push_back("ended");
    scene.RunFrames(3);
    DropLateUpdates(journal);
    EXPECT_EQ(journal, GetParam().fromOutside);
}

// A running coroutine frame cannot be destroyed: the routine ends at its next wait.
TEST_P(RoutineEndTest, EndsWhenDoneFromInsideTheRoutineItself) {
    testing_support::TestScene scene;
    Journal journal;
    auto end = GetParam().end;
    auto* runner =
        scene.CreateObject("runner")->AddComponent<Runner>(journal, [end](Runner& r) -> Routine {
            Guard guard{r.journal};
            // Moves the end into frame 1, by which time Start has stored the handle that the
            // Stopped case passes to StopCoroutine.
            co_await NextFrame{};
            // Callbacks may run inside this call, as "OnDisable 1" before the next line shows, yet
            // this coroutine's frame has to survive until it suspends again.
            end(r);
            r.journal.push_back("goes on to its next wait");
            // The frame is destroyed on reaching this wait, still in frame 1, so the guard logs
            // "cleanup 1" and the line below is not reached.
            co_await NextFrame{};
            r.journal.push_back("never");
        });
    scene.RunFrames(1);
    RoutineHandle handle = runner->handle;  // the runner may not outlive the routine
    scene.RunFrames(3);
    DropLateUpdates(journal);
    EXPECT_EQ(journal, GetParam().fromInside);
    EXPECT_FALSE(handle.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RoutineEndTest,
    ::testing::Values(
        EndCase{"Deactivated",
                [](Runner& r) { r.GetObject()->SetActive(false); },
                {"cleanup 0", "cleanup 0", "OnDisable 0", "ended"},
                {"OnDisable 1", "goes on to its next wait", "cleanup 1"}},
        EndCase{"Disabled",
                [](Runner& r) { r.SetEnabled(false); },
                {"cleanup 0", "cleanup 0", "OnDisable 0", "ended"},
                {"OnDisable 1", "goes on to its next wait", "cleanup 1"}},
        EndCase{"Stopped",
                [](Runner& r) { r.StopCoroutine(r.handle); },
                {"cleanup 0", "cleanup 0", "ended"},
                {"goes on to its next wait", "cleanup 1"}},
        EndCase{"AllStopped",
                [](Runner& r) { r.StopAllCoroutines(); },
                {"cleanup 0", "cleanup 0", "ended"},
                {"goes on to its next wait", "cleanup 1"}},
        // Destruction is deferred to the frame's destruction stage, which disables the
        // behaviour (stopping its routines) before OnDestroy; no resumption in between.
        EndCase{"Destroyed",
                [](Runner& r) { Destroy(r.GetObject()); },
                {"ended", "cleanup 1", "cleanup 1", "OnDisable 1", "OnDestroy 1"},
                {"goes on to its next wait", "cleanup 1", "OnDisable 1", "OnDestroy 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The exception leaves the child in frame 1 after a wait, so it surfaces while the scene is
// running frames, not in Start. It must be logged with the object's name, and the waiting parent
// is destroyed, which its guard shows.
TEST(RoutineTest, ThrowingRoutineIsLoggedAndEndsWithoutItsParent) {
    testing_support::TestScene scene;
    Journal journal;
    scene.CreateObject("runner")->AddComponent<Runner>(journal, [](Runner& r) -> Routine {
        Guard guard{r.journal};
        co_await [](Runner& inner) -> Routine {
            co_await NextFrame{};
            throw std::runtime_error("disk full");
            inner.journal.push_back("never");
        }(r);
        r.journal.push_back("parent never goes on");
    });
    scene.RunFrames(3);
    DropLateUpdates(journal);
    EXPECT_EQ(journal, (Journal{"cleanup 1"}));
    EXPECT_TRUE(scene.Log().Contains("Routine on runner failed: disk full"));
}

// The object is deactivated before its first frame, so Start does not run the stored body; the
// explicit StartCoroutine is the second way in and must be refused as well. The single log line
// belongs to that second attempt.
TEST(RoutineTest, StartingOnAnInactiveBehaviourIsRefusedAndLogged) {
    testing_support::TestScene scene;
    Journal journal;
    auto* object = scene.CreateObject("sleeper");
    auto* runner = object->AddComponent<Runner>(journal, [](Runner& r) -> Routine {
        r.journal.push_back("ran");
        co_return;
    });
    object->SetActive(false);
    auto handle = runner->StartCoroutine(AwaitSeconds(*runner, 1.0f));
    // Runs frames 0 to 60, reaching the frame in which a one-second wait would have resumed.
    scene.RunFrames(61);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(journal, (Journal{"OnDisable 0"})) << "neither routine ran";
    EXPECT_EQ(scene.Log().Lines(),
              (std::vector<std::string>{
                  "Coroutine couldn't be started because the behaviour on sleeper is inactive or "
                  "disabled"}));
}

}  // namespace
}  // namespace engine
