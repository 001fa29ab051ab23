/*
 * Drives tweens frame by frame in a test scene and compares the values, the completions and the
 * frames they fall in with numbers worked out by hand. A tween reads its start through a getter,
 * writes through a setter and is tied to the lifetime of an object in the scene, whose RunFrames
 * moves it on. Frames are counted from 0 at 60 per second, so a tween made before the first frame
 * is at time zero in frame 0, and one of 1 s ends in frame 60. Where order matters, callbacks
 * append lines with the frame number to a journal that is compared as a whole.
 */
#include "platform/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/epsilon.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/tween/ease.h"
#include "platform/tween/transform_tweens.h"
#include "tests/support/test_scene.h"

namespace tween {
namespace {

using Journal = std::vector<std::string>;

// After RunFrames returns, the count still names the last frame run: after 30 frames it reads 29.
std::string Frame() {
    return std::to_string(engine::Time::FrameCount());
}

// The overloads pad each kind of value with zeros to four components, so one comparison serves
// them all. They have to stand above the templates that call them, since ordinary name lookup in a
// template finds what was declared before it.
glm::vec4 AsVec4(float v) {
    return {v, 0.0f, 0.0f, 0.0f};
}
glm::vec4 AsVec4(const glm::vec2& v) {
    return {v, 0.0f, 0.0f};
}
glm::vec4 AsVec4(const glm::vec3& v) {
    return {v, 0.0f};
}
glm::vec4 AsVec4(const engine::Color& c) {
    return c.ToVec4();
}

// Each component may differ by up to 1e-4, as an absolute amount and not relative to the size of
// the value.
template <typename T>
bool Near(const T& a, const T& b) {
    return glm::all(glm::epsilonEqual(AsVec4(a), AsVec4(b), 1e-4f));
}

// The value as each frame's tween stage left it, and the frame of completion.
template <typename T>
struct Trace {
    // One value for each frame run, so the index is the frame number when the scene starts at
    // frame 0.
    std::vector<T> values;
    // Frames count from 0, so -1 can't be mistaken for a completion.
    std::int64_t completedIn = -1;
};

// The setter and the callback refer to locals of this function, so the number of frames has to
// reach past the tween's end: a tween still running after the return would write to variables that
// are gone.
template <typename T>
Trace<T> RunTween(const testing_support::TestScene& scene, T from, T to, float duration,
                  int frames) {
    Trace<T> trace;
    T value = from;
    auto* holder = scene.CreateObject("holder");
    To<T>(
        holder->Lifetime(), [&] { return value; }, [&](const T& v) { value = v; }, to, duration)
        .OnComplete([&] { trace.completedIn = engine::Time::FrameCount(); });
    for (int i = 0; i < frames; ++i) {
        scene.RunFrames(1);
        trace.values.push_back(value);
    }
    return trace;
}

// Has no general definition, so a type without start and end values of its own fails to compile.
template <typename T>
struct Kind;
template <>
struct Kind<float> {
    static constexpr float from = -20.0f, to = 100.0f;
};
template <>
struct Kind<glm::vec2> {
    // One component rises while the other falls through zero, so they can't share a direction by
    // accident.
    static constexpr glm::vec2 from{0.0f, 10.0f}, to{640.0f, -10.0f};
};
template <>
struct Kind<glm::vec3> {
    static constexpr glm::vec3 from{1.0f, 2.0f, 3.0f}, to{-0.1f, 0.7f, 0.3f};
};
template <>
struct Kind<engine::Color> {
    static constexpr engine::Color from = engine::Color::Clear(), to{0.2f, 0.4f, 0.6f, 1.0f};
};

template <typename T>
class TweenKindTest : public ::testing::Test {};
using Kinds = ::testing::Types<float, glm::vec2, glm::vec3, engine::Color>;
TYPED_TEST_SUITE(TweenKindTest, Kinds);

// Made before frame 0, 1 s at 60 fps: frame 30 is halfway in time, three
// quarters of the way out-quad; frame 60 holds the end value exactly.
TYPED_TEST(TweenKindTest, EndsExactlyInTheEndFrameAfterAnOutQuadMidpoint) {
    testing_support::TestScene scene;
    using K = Kind<TypeParam>;
    auto trace = RunTween<TypeParam>(scene, K::from, K::to, 1.0f, 62);
    // Frame 0 adds no time yet, so the tween still holds its start.
    EXPECT_TRUE(Near(trace.values[0], K::from));
    EXPECT_TRUE(Near(trace.values[30], detail::Interpolate(K::from, K::to, 0.75f)));
    // One frame before the end, out-quad has (1/60)² of the way left, a 3600th. For the floats
    // from -20 to 100 that is 0.033, well above the tolerance of Near.
    EXPECT_FALSE(Near(trace.values[59], K::to));
    // Compared without tolerance: the last step has to set the end value itself, not a result of
    // interpolation that may be off by rounding.
    EXPECT_EQ(AsVec4(trace.values[60]), AsVec4(K::to));
    EXPECT_EQ(AsVec4(trace.values[61]), AsVec4(K::to));
    EXPECT_EQ(trace.completedIn, 60);
}

TEST(EaseTest, CurvesRunFromExactlyZeroToExactlyOne) {
    // The expected values follow from the formulas. At a quarter, OutQuad gives 1 - 0.75² =
    // 0.4375, OutCubic 1 - 0.75³ = 0.578125, and InOutCubic 4 · 0.25³ = 0.0625.
    struct Case {
        Ease ease;
        float quarter, half;
    };
    for (auto [ease, quarter, half] : {
             Case{Ease::Linear, 0.25f, 0.5f},
             Case{Ease::InQuad, 0.0625f, 0.25f},
             Case{Ease::OutQuad, 0.4375f, 0.75f},
             Case{Ease::InOutQuad, 0.125f, 0.5f},
             Case{Ease::InCubic, 0.015625f, 0.125f},
             Case{Ease::OutCubic, 0.578125f, 0.875f},
             Case{Ease::InOutCubic, 0.0625f, 0.5f},
         }) {
        SCOPED_TRACE(static_cast<int>(ease));
        // The two ends are compared exactly, while the values between them may differ by rounding.
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Evaluate(ease, 0.25f), quarter);
        EXPECT_FLOAT_EQ(Evaluate(ease, 0.5f), half);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
    }
}

TEST(TweenTest, DelayAndTimeScaleCountInFrameTimeAndTheStartIsReadWhenItBegins) {
    testing_support::TestScene scene;
    float value = 0.0f;
    int sets = 0;
    auto* holder = scene.CreateObject("holder");
    auto tween = To<float>(
                     holder->Lifetime(), [&] { return value; },
                     [&](float v) {
                         value = v;
                         ++sets;
                     },
                     60.0f, 0.5f)
                     .SetEase(Ease::Linear)
                     .SetDelay(0.5f);
    scene.RunFrames(16);  // frames 0 to 15
    // During the delay the setter isn't called at all, so other code can move the value freely.
    EXPECT_EQ(sets, 0);
    EXPECT_TRUE(tween.IsPlaying()) << "a delayed tween plays";
    value = 30.0f;        // moved meanwhile: the tween starts from here
    scene.RunFrames(15);  // to frame 30, where it begins
    EXPECT_EQ(value, 30.0f);
    // From 30 to 60 in 30 frames is one unit a frame, so 15 frames after frame 30 the value is 45.
    scene.RunFrames(15);  // frame 45: halfway
    EXPECT_FLOAT_EQ(value, 45.0f);

    // Frames go on but frame time stands still, so these ten must not count towards the duration.
    engine::Time::SetTimeScale(0.0f);
    scene.RunFrames(10);
    EXPECT_FLOAT_EQ(value, 45.0f);
    engine::Time::SetTimeScale(1.0f);
    // 14 of the 15 frames still needed, to show that the pause neither shortened nor lengthened
    // the tween.
    scene.RunFrames(14);
    EXPECT_TRUE(tween.IsPlaying());
    scene.RunFrames(1);  // 15 frames of frame time after the halfway point
    EXPECT_EQ(value, 60.0f);
    EXPECT_FALSE(tween.IsPlaying());
}

TEST(TweenTest, CompletionsRunInCreationOrderAfterTheEndValueWasSet) {
    testing_support::TestScene scene;
    Journal journal;
    float a = 0, b = 0, c = 0, d = 0;
    auto* holder = scene.CreateObject("holder");
    auto make = [&](const char* name, float& value, float duration) {
        // The handle is allocated before the tween exists, so the callback can hold it and ask
        // about its own tween when it runs.
        auto tween = std::make_shared<Tween>();
        *tween = To<float>(
                     holder->Lifetime(), [&value] { return value; },
                     [&value](float v) { value = v; }, 1.0f, duration)
                     .OnComplete([&journal, name, &value, tween] {
                         journal.push_back(std::string(name) + " " + Frame() + " at " +
                                           std::to_string(static_cast<int>(value)) +
                                           (tween->IsPlaying() ? " playing" : ""));
                     });
        return tween;
    };
    make("a", a, 0.5f);
    auto tweenB = make("b", b, 0.25f);
    make("c", c, 0.5f);
    // Replaces the callback set in make, which is why b's journal line lacks the "at 1" of the
    // others.
    tweenB->OnComplete([&] {
        journal.push_back("b " + Frame());
        make("d", d, 0.25f);  // made in frame 15: ends at 0.5 s too, after the older ones
    });
    scene.RunFrames(40);
    EXPECT_EQ(journal, (Journal{"b 15", "a 30 at 1", "c 30 at 1", "d 30 at 1"}));
}

// A fill drained from 1 to 0 over 0.5 s (30 frames) again and again.
TEST(TweenTest, LoopsRestartFromTheStartValueAndCompleteOnceAfterTheLast) {
    testing_support::TestScene scene;
    Journal journal;
    float finite = 1.0f, endless = 1.0f;
    auto* image = scene.CreateObject("image");
    // No ease is set, so the default out-quad applies. A loop count of -1 repeats without end.
    auto drain = [&](float& fill, const char* name, int loops) {
        return To<float>(
                   image->Lifetime(), [&fill] { return fill; }, [&fill](float v) { fill = v; },
                   0.0f, 0.5f)
            .SetLoops(loops)
            .OnComplete([&journal, name] { journal.push_back(std::string(name) + " " + Frame()); });
    };
    auto three = drain(finite, "three", 3);
    auto forever = drain(endless, "forever", -1);
    std::vector<float> fills;
    for (int frame = 0; frame <= 95; ++frame) {
        scene.RunFrames(1);
        fills.push_back(finite);
        // The frame in which a loop ends shows the end value, and the jump back to the start comes
        // one frame later.
        if (frame == 30 || frame == 60) {
            SCOPED_TRACE(frame);
            EXPECT_EQ(finite, 0.0f) << "each loop ends on the end value";
            EXPECT_TRUE(three.IsPlaying());
        }
    }
    EXPECT_FLOAT_EQ(fills[15], 0.25f);  // out-quad halfway
    EXPECT_FLOAT_EQ(fills[45], 0.25f);
    EXPECT_FLOAT_EQ(fills[75], 0.25f);
    // In frame 31 the second loop is one frame old: 1 is left times (29/30)², about 0.93.
    EXPECT_GT(fills[31], 0.9f) << "back near the start the frame after";
    EXPECT_EQ(fills[90], 0.0f);
    EXPECT_EQ(fills[95], 0.0f);
    EXPECT_FALSE(three.IsPlaying());
    EXPECT_EQ(journal, (Journal{"three 90"}));

    EXPECT_TRUE(forever.IsPlaying());
    // Three loops take 90 frames, so frame 95 is five frames into the fourth: (25/30)², about
    // 0.69.
    EXPECT_FLOAT_EQ(endless, 1.0f - Evaluate(Ease::OutQuad, 5.0f / 30.0f));  // frame 95
    // Both tweens belong to the image, but the finished one no longer counts.
    EXPECT_EQ(KillTweensOf(image->Lifetime()), 1);
    float stoppedAt = endless;
    scene.RunFrames(40);
    EXPECT_EQ(endless, stoppedAt);
    EXPECT_EQ(journal, (Journal{"three 90"})) << "a killed endless tween never completes";
}

// A designer's duration of 0: no division by it, the end value at once.
TEST(TweenTest, ZeroDurationSetsTheEndValueInItsFirstFrame) {
    testing_support::TestScene scene;
    Journal journal;
    float once = 0.0f, endless = 0.0f;
    auto* holder = scene.CreateObject("holder");
    auto make = [&](float& value, const char* name, int loops) {
        return To<float>(
                   holder->Lifetime(), [&value] { return value; }, [&value](float v) { value = v; },
                   1.0f, 0.0f)
            .SetLoops(loops)
            .OnComplete([&journal, name] { journal.push_back(std::string(name) + " " + Frame()); });
    };
    make(once, "once", 1);
    // An endless tween without duration has no loop that takes time, so it must not spin within
    // one frame. It stays on the end value and counts as playing.
    auto forever = make(endless, "forever", -1);
    scene.RunFrames(1);
    EXPECT_EQ(once, 1.0f);
    EXPECT_EQ(endless, 1.0f);
    EXPECT_EQ(journal, (Journal{"once 0"}));
    scene.RunFrames(3);
    EXPECT_TRUE(forever.IsPlaying());
    // Completing it by hand is what brings its callback. Four frames have run by then, so the
    // journal says 3.
    forever.Kill(true);
    EXPECT_EQ(journal, (Journal{"once 0", "forever 3"}));
}

TEST(TweenTest, KillStopsWhereItIsOrCompletesAtOnce) {
    testing_support::TestScene scene;
    Journal journal;
    float stopped = 0, completed = 0, other = 0;
    auto* holder = scene.CreateObject("holder");
    auto* elsewhere = scene.CreateObject("elsewhere");
    auto tween = [&](engine::Object* target, const char* name, float& value) {
        return To<float>(
                   target->Lifetime(), [&value] { return value; }, [&value](float v) { value = v; },
                   10.0f, 1.0f)
            .OnComplete([&journal, name] { journal.push_back(std::string(name) + " " + Frame()); });
    };
    auto toStop = tween(holder, "stopped", stopped);
    auto toComplete = tween(holder, "completed", completed);
    tween(elsewhere, "other", other);
    scene.RunFrames(30);
    // The value at the moment of the kill, to compare with after another 60 frames.
    float where = stopped;
    toStop.Kill();
    toComplete.Kill(true);
    EXPECT_EQ(completed, 10.0f);
    EXPECT_EQ(journal, (Journal{"completed 29"})) << "completed within the call";
    EXPECT_FALSE(toStop.IsPlaying());
    EXPECT_EQ(KillTweensOf(holder->Lifetime()), 0) << "both are over";
    // The earlier call for the holder left this tween alone, since kills go by the lifetime of one
    // object. With true it jumps to its end and completes within the call.
    EXPECT_EQ(KillTweensOf(elsewhere->Lifetime(), true), 1);
    toComplete.Kill(true);  // inert once over
    scene.RunFrames(60);
    EXPECT_EQ(stopped, where);
    EXPECT_EQ(other, 10.0f);
    EXPECT_EQ(journal, (Journal{"completed 29", "other 29"}));
}

TEST(TweenTest, KillingATweenFromItsOwnSetterOrCallbackIsSafe) {
    testing_support::TestScene scene;
    Journal journal;
    auto* holder = scene.CreateObject("holder");
    struct Case {
        const char* name;
        bool complete;
        bool fromCallback;
    };
    // Both vectors get their full size here, because the callbacks keep using their elements by
    // index while the tweens run.
    std::vector<float> values(3, 0.0f);
    std::vector<Tween> tweens(3);
    const Case cases[] = {
        {"stop", false, false}, {"complete", true, false}, {"in callback", true, true}};
    for (int i = 0; i < 3; ++i) {
        auto [name, complete, fromCallback] = cases[i];
        // 0.1 s is six frames, so a tween left alone sets its value in frames 0 to 6, seven times,
        // as the one named "in callback" does.
        tweens[i] = To<float>(
                        holder->Lifetime(), [&values, i] { return values[i]; },
                        [&, i, name, complete, fromCallback](float v) {
                            values[i] = v;
                            journal.push_back(std::string(name) + " set " + Frame());
                            // By frame 2 the handle has long been stored. Killing with true calls
                            // this setter again for the end value before the outer call has
                            // returned, hence two "complete set 2" lines in a row. The nested kill
                            // then finds the tween already over.
                            if (!fromCallback && engine::Time::FrameCount() == 2) {
                                tweens[i].Kill(complete);
                            }
                        },
                        1.0f, 0.1f)
                        .OnComplete([&, i, name, complete] {
                            journal.push_back(std::string(name) + " done " + Frame());
                            // A kill from the tween's own completion has no effect, so each "done"
                            // line appears once.
                            tweens[i].Kill(complete);
                        });
    }
    scene.RunFrames(10);
    EXPECT_EQ(journal, (Journal{
                           "stop set 0",
                           "complete set 0",
                           "in callback set 0",  //
                           "stop set 1",
                           "complete set 1",
                           "in callback set 1",  //
                           "stop set 2",         //
                           "complete set 2",
                           "complete set 2",
                           "complete done 2",  //
                           "in callback set 2",
                           "in callback set 3",
                           "in callback set 4",
                           "in callback set 5",
                           "in callback set 6",
                           "in callback done 6",
                       }));
    EXPECT_LT(values[0], 1.0f);
    // The outer setter call stored its value before the kill, so the end value written by the
    // nested call is the last one and stays.
    EXPECT_EQ(values[1], 1.0f);
    EXPECT_EQ(values[2], 1.0f);
}

TEST(TweenTest, ATweenWhoseTargetIsDestroyedStopsSilently) {
    testing_support::TestScene scene;
    bool completed = false;
    auto* object = scene.CreateObject("panel");
    auto move = LocalMove(*object->GetTransform(), {100.0f, 0.0f, 0.0f}, 1.0f).OnComplete([&] {
        completed = true;
    });
    // Still waiting out its delay when the object goes, so a tween that hasn't begun is covered as
    // well.
    auto delayed = Scale(*object->GetTransform(), glm::vec3(2.0f), 0.5f).SetDelay(0.5f);
    scene.RunFrames(10);
    EXPECT_TRUE(move.IsPlaying());
    engine::Destroy(object);
    scene.RunFrames(1);  // freed at the end of this frame; the tween stage came before
    EXPECT_FALSE(move.IsPlaying());
    EXPECT_FALSE(delayed.IsPlaying());
    scene.RunFrames(60);  // the setters would touch freed memory
    EXPECT_FALSE(completed);
    // Completing by hand must not bring the callback back once the target's end has stopped the
    // tween.
    move.Kill(true);
    EXPECT_FALSE(completed);
}

TEST(TweenTest, PunchGoesOutToStartPlusAmplitudeAndEndsExactlyAtTheStart) {
    testing_support::TestScene scene;
    auto* transform = scene.CreateObject("button")->GetTransform();
    const glm::vec3 start{2.0f, 1.0f, 0.5f};
    const glm::vec3 amplitude(0.15f);
    // Different on each axis and not 1, so a punch that assumed a scale of one would miss both the
    // peak and the return.
    transform->SetLocalScale(start);
    std::int64_t completedIn = -1;
    PunchScale(*transform, amplitude, 0.2f).OnComplete([&] {
        completedIn = engine::Time::FrameCount();
    });
    std::vector<glm::vec3> scales;
    for (int frame = 0; frame <= 12; ++frame) {
        scene.RunFrames(1);
        scales.push_back(transform->LocalScale());
    }
    // Leaves out frames 0 and 12, where the scale equals the start and the strict comparison would
    // fail.
    for (int frame = 1; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(glm::all(glm::greaterThan(scales[frame], start)));
        // The small addition allows for rounding at the peak in frame 6.
        EXPECT_TRUE(glm::all(glm::lessThanEqual(scales[frame], start + amplitude + 1e-6f)));
    }
    EXPECT_TRUE(Near(scales[6], start + amplitude)) << "the peak is halfway";
    EXPECT_TRUE(Near(scales[3], scales[9])) << "out and back alike";
    // Exact, so repeated punches can't make the scale drift.
    EXPECT_EQ(scales[12], start);
    EXPECT_EQ(completedIn, 12);
}

// Notes what Update, a routine resumed this frame and LateUpdate see of the tweened value.
class Observer : public engine::Behaviour {
  public:
    Observer(Journal& journal, const float& value) : _journal(journal), _value(value) {}

  protected:
    // Start runs in frame 0, so the wait of half a second ends in frame 30, the frame that Note
    // records.
    void Start() override { StartCoroutine(Observe()); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }

  private:
    engine::Routine Observe() {
        co_await engine::WaitForSeconds{0.5f};
        Note("routine");
    }
    void Note(const char* who) {
        // Keeps the journal to the one frame in which all three callers run.
        if (engine::Time::FrameCount() != 30) return;
        // Rounded, as the tweened value may lie a hair below the whole number.
        _journal.push_back(std::string(who) + " sees " + std::to_string(std::lround(_value)));
    }
    Journal& _journal;
    const float& _value;
};

TEST(TweenTest, TweensAdvanceAfterUpdateAndRoutinesAndBeforeLateUpdate) {
    testing_support::TestScene scene;
    Journal journal;
    float value = 0.0f;
    auto* object = scene.CreateObject("observer");
    object->AddComponent<Observer>(journal, value);
    // Linear from 0 to 60 in 60 frames, so after each tween stage the value equals the frame
    // number. In frame 30 a caller that reads 29 ran before the stage, and one that reads 30 ran
    // after it.
    To<float>(
        object->Lifetime(), [&] { return value; }, [&](float v) { value = v; }, 60.0f, 1.0f)
        .SetEase(Ease::Linear);
    // 31 frames, so that frame 30 is the last one run.
    scene.RunFrames(31);
    EXPECT_EQ(journal, (Journal{"Update sees 29", "routine sees 29", "LateUpdate sees 30"}));
}

}  // namespace
}  // namespace tween
