/*
 * Connects the public tween handle to the runner that owns the state. The handle holds a weak
 * pointer, so each call locks it first and does nothing once the state is gone. Delay and loops
 * are fixed when the tween begins, while the ease may change midway.
 */
#include "platform/tween/tween.h"

#include <cmath>
#include <numbers>

#include "platform/engine/time.h"
#include "platform/tween/tween_runner.h"

namespace tween {
namespace detail {

std::weak_ptr<TweenState> Start(const engine::LifetimeToken& target, float duration, Ease ease,
                                Motion motion) {
    return TweenRunner::Instance().Add(target, engine::Time::SecondsToTicks(duration), ease,
                                       std::move(motion));
}

float PunchCurve(float t) {
    return std::sin(std::numbers::pi_v<float> * t);
}

}  // namespace detail

bool Tween::IsPlaying() const {
    auto state = _state.lock();
    // A finished state can stay in the runner's list until the end of its stage, so a successful
    // lock is not enough.
    return state && !state->done && state->target.IsAlive();
}

Tween& Tween::SetEase(Ease ease) {
    if (auto state = _state.lock()) state->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    auto state = _state.lock();
    if (state && !state->begun) state->delay = engine::Time::SecondsToTicks(seconds);
    return *this;
}

Tween& Tween::SetLoops(int loops) {
    auto state = _state.lock();
    // Only -1 and counts above 1 pass through; 0 and -3 both become 1.
    if (state && !state->begun) state->loops = loops == -1 || loops > 1 ? loops : 1;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto state = _state.lock(); state && !state->done) state->onComplete = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    if (auto state = _state.lock()) detail::TweenRunner::Instance().Kill(*state, complete);
}

int KillTweensOf(const engine::LifetimeToken& target, bool complete) {
    return detail::TweenRunner::Instance().KillTweensOf(target, complete);
}

}  // namespace tween
