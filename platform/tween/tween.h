#pragma once
// Tweens move a value from where it is to an end value over a duration of
// frame time (Time's scaled time: a time scale of 0 holds them), eased
// out-quad unless told otherwise:
//
//     tween::To(panel->Lifetime(), [panel] { return panel->Alpha(); },
//               [panel](float a) { panel->SetAlpha(a); }, 1.0f, 0.35f)
//         .OnComplete([] { ... });
//
// The frame loop advances every tween once per frame at its tween stage: after
// Update and the routines waiting on a frame or on time, before LateUpdate.
// Timing follows the routines' waits: a tween of 1 s made in frame 0 at 60
// frames per second sets its start value in frame 0, is halfway in frame 30
// and sets its end value exactly, then completes, in frame 60.
//
// The start value is read when the tween first advances (after its delay).
// A tween holds its target only through the target's lifetime token: once the
// target is destroyed the tween stops silently, without setting or completing.
// Getters and setters may therefore capture the target's raw pointer.
// Everything here belongs to the main thread.
#include <concepts>
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/engine/color.h"
#include "platform/engine/lifetime_token.h"
#include "platform/tween/ease.h"

namespace tween {

namespace detail {
struct TweenState;

struct Motion {
    std::function<void()> begin;             // reads the start value
    std::function<void(float eased)> apply;  // progress below 1
    std::function<void()> finish;            // sets the end value, exactly
};

std::weak_ptr<TweenState> Start(const engine::LifetimeToken& target, float duration, Ease ease,
                                Motion motion);
// Out to 1 and back to 0: one swing of a spring that comes to rest at the end.
float PunchCurve(float t);

inline float Interpolate(float from, float to, float t) {
    return from + (to - from) * t;
}
inline glm::vec2 Interpolate(const glm::vec2& from, const glm::vec2& to, float t) {
    return from + (to - from) * t;
}
inline glm::vec3 Interpolate(const glm::vec3& from, const glm::vec3& to, float t) {
    return from + (to - from) * t;
}
inline engine::Color Interpolate(const engine::Color& from, const engine::Color& to, float t) {
    return engine::Lerp(from, to, t);
}
}  // namespace detail

template <typename T>
concept Tweenable = std::same_as<T, float> || std::same_as<T, glm::vec2> ||
    std::same_as<T, glm::vec3> || std::same_as<T, engine::Color>;

template <typename T>
using Getter = std::function<T()>;
template <typename T>
using Setter = std::function<void(const T&)>;

// A handle to a running tween. Copies name the same tween; a handle outliving
// its tween (completed, killed, target gone) is inert and safe to use.
class Tween {
  public:
    Tween() = default;
    explicit Tween(std::weak_ptr<detail::TweenState> state) : _state(std::move(state)) {}

    // From its creation (its delay included) until it completes or is killed,
    // or its target is gone. False inside its own OnComplete.
    bool IsPlaying() const;

    Tween& SetEase(Ease ease);
    // Seconds of frame time before the tween begins; counted from its creation.
    // Ignored once it has begun.
    Tween& SetDelay(float seconds);
    // Plays it `loops` times (-1: until killed), each loop again from the
    // start value read when it began; every loop ends on the end value
    // exactly and the next one carries on from there without losing time.
    // Other counts below 1 play it once. Ignored once it has begun.
    Tween& SetLoops(int loops);
    // Runs once, right after the end value was set at the end of the last
    // loop (never for endless loops unless killed with `complete`). Replaces
    // an earlier one.
    Tween& OnComplete(std::function<void()> callback);

    // Stops it where it is; with `complete`, sets the end value and runs
    // OnComplete first. Safe from inside the tween's own setter or callback.
    void Kill(bool complete = false);

  private:
    std::weak_ptr<detail::TweenState> _state;
};

template <Tweenable T>
Tween To(const engine::LifetimeToken& target, std::type_identity_t<Getter<T>> getter,
         std::type_identity_t<Setter<T>> setter, T end, float duration) {
    auto start = std::make_shared<T>();
    detail::Motion motion{
        [start, getter] { *start = getter(); },
        [start, setter, end](float t) { setter(detail::Interpolate(*start, end, t)); },
        [setter, end] { setter(end); },
    };
    return Tween(detail::Start(target, duration, Ease::OutQuad, std::move(motion)));
}

// Pushes the value out to start + amplitude and springs it back to the start
// over `duration`: one vibration, full elasticity, ending exactly at the
// start. Linear unless eased otherwise, the curve being the motion itself.
template <Tweenable T>
requires(!std::same_as<T, engine::Color>) Tween
    Punch(const engine::LifetimeToken& target, std::type_identity_t<Getter<T>> getter,
          std::type_identity_t<Setter<T>> setter, T amplitude, float duration) {
    auto start = std::make_shared<T>();
    detail::Motion motion{
        [start, getter] { *start = getter(); },
        [start, setter, amplitude](float t) { setter(*start + amplitude * detail::PunchCurve(t)); },
        [start, setter] { setter(*start); },
    };
    return Tween(detail::Start(target, duration, Ease::Linear, std::move(motion)));
}

// Kills every tween of `target` (see Tween::Kill), in the order they were
// made. Returns how many there were.
int KillTweensOf(const engine::LifetimeToken& target, bool complete = false);

}  // namespace tween
