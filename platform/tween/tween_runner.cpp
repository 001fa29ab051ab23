/*
 * Owns the running tweens and advances them from a hook on the frame loop's tween stage. Advance
 * works out each tween's elapsed time, and Step chooses between an eased value, a loop's end and
 * completion. Ending a tween only sets its done flag; Advance erases flagged entries after its
 * loop, so callbacks may add or kill tweens meanwhile.
 */
#include "platform/tween/tween_runner.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/time.h"

namespace tween::detail {
namespace {

// A setter or callback that throws ends its tween; nothing crosses into the frame loop.
template <typename F>
void Guarded(TweenState& tween, F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        tween.done = true;
        engine::Debug::LogError(std::string("Tween failed: ") + e.what());
    } catch (...) {
        tween.done = true;
        engine::Debug::LogError("Tween failed");
    }
}

}  // namespace

TweenRunner& TweenRunner::Instance() {
    static TweenRunner runner;
    return runner;
}

TweenRunner::TweenRunner() {
    auto& loop = engine::FrameLoop::Instance();
    loop.AddStageHook(engine::FrameStage::Tweens, [this] { Advance(); });
    // Clearing releases the states without running finish or onComplete.
    loop.OnReset().AddListener([this] { _tweens.clear(); });
}

std::shared_ptr<TweenState> TweenRunner::Add(const engine::LifetimeToken& target,
                                             engine::Ticks duration, Ease ease, Motion motion) {
    auto tween = std::make_shared<TweenState>();
    tween->target = target.Watch();
    tween->targetId = &target;
    tween->created = engine::Time::CurrentTicks();
    tween->duration = std::max(duration, engine::Ticks{0});
    tween->ease = ease;
    tween->motion = std::move(motion);
    _tweens.push_back(tween);
    return tween;
}

void TweenRunner::Advance() {
    engine::Ticks now = engine::Time::CurrentTicks();
    // By index over the tweens present now: those made by callbacks start next frame.
    std::size_t count = _tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto tween = _tweens[i];  // a callback may add tweens and move the vector
        if (tween->done) continue;
        if (!tween->target.IsAlive()) {
            tween->done = true;
            continue;
        }
        engine::Ticks begin = tween->created + tween->delay;
        // Elapsed time is measured from the creation time, not summed per frame, so rounding does
        // not build up.
        if (now >= begin) Step(*tween, now - begin);
    }
    std::erase_if(_tweens, [](const auto& tween) { return tween->done; });
}

void TweenRunner::Step(TweenState& tween, engine::Ticks elapsed) {
    if (!tween.begun) {
        tween.begun = true;
        Guarded(tween, tween.motion.begin);
        // The getter may have thrown or killed this tween.
        if (tween.done) return;
    }
    bool endless = tween.loops == -1;
    // With 60 ticks and 3 loops, 180 elapsed finishes, while 150 leaves 30 in the loop and t =
    // 0.5.
    if (!endless && elapsed >= tween.duration * tween.loops) {
        Finish(tween);
        return;
    }
    // An endless loop of no length sits on its end value.
    if (tween.duration.count() == 0) {
        // Returning here also keeps the modulo below from dividing by zero.
        Apply(tween, tween.motion.finish);
        return;
    }
    engine::Ticks inLoop = elapsed % tween.duration;
    // A remainder of 0 at elapsed 0 is the start of the first loop, not the end of one, and must
    // show the start value.
    if (inLoop.count() == 0 && elapsed.count() > 0) {
        Apply(tween, tween.motion.finish);  // a loop ends exactly in this frame
        return;
    }
    float t = static_cast<float>(static_cast<double>(inLoop.count()) /
                                 static_cast<double>(tween.duration.count()));
    Apply(tween, [&] { tween.motion.apply(Evaluate(tween.ease, t)); });
}

void TweenRunner::Apply(TweenState& tween, const std::function<void()>& set) {
    tween.applying = true;
    Guarded(tween, set);
    tween.applying = false;
    // A throw or a plain Kill inside the setter has already set done, and then the requested
    // completion is dropped.
    if (tween.completeRequested && !tween.done) Finish(tween);
}

void TweenRunner::Finish(TweenState& tween) {
    if (tween.done) return;
    if (!tween.target.IsAlive()) {
        tween.done = true;
        return;
    }
    // Kill with complete can arrive during the delay; the start must still be read, because a
    // punch finishes by setting it.
    if (!tween.begun) {
        tween.begun = true;
        Guarded(tween, tween.motion.begin);
        if (tween.done) return;
    }
    // Set before the setter and callback run, so a Kill from inside them returns at once instead
    // of finishing again.
    tween.done = true;
    Guarded(tween, tween.motion.finish);
    if (auto callback = std::exchange(tween.onComplete, nullptr)) Guarded(tween, callback);
}

void TweenRunner::Kill(TweenState& tween, bool complete) {
    if (tween.done) return;
    if (!complete) {
        tween.done = true;
    } else if (tween.applying) {
        tween.completeRequested = true;  // finished once the setter returns
    } else {
        Finish(tween);
    }
}

int TweenRunner::KillTweensOf(const engine::LifetimeToken& target, bool complete) {
    std::vector<std::shared_ptr<TweenState>> matches;
    // Matches are collected first because a completion callback may add tweens and move the
    // vector.
    for (const auto& tween : _tweens) {
        // Another token can reuse a dead target's address, so the watch is checked as well.
        if (!tween->done && tween->targetId == &target && tween->target.IsAlive()) {
            matches.push_back(tween);
        }
    }
    for (const auto& tween : matches) Kill(*tween, complete);
    return static_cast<int>(matches.size());
}

}  // namespace tween::detail
