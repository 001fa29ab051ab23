/*
 * Runs a state machine on frame time. Update adds the frame's ticks to the time spent in the
 * current state and lets TakeTransition follow at most one transition; that and Play both go
 * through Enter, which looks the target up by name and raises the event. Triggers are a set of
 * names, so setting one twice before it is taken counts once.
 */
#include "platform/engine/animation/animator.h"

#include <algorithm>

#include "platform/engine/time.h"

namespace engine {

void Animator::AddState(State state) {
    _states.push_back(std::move(state));
}

void Animator::SetTrigger(const std::string& name) {
    _triggers.insert(name);
}

void Animator::ResetTrigger(const std::string& name) {
    _triggers.erase(name);
}

const std::string& Animator::CurrentState() const {
    // Static, so the returned reference stays valid when there are no states.
    static const std::string none;
    return _states.empty() ? none : _states[_current].name;
}

bool Animator::Play(const std::string& name) {
    return Enter(name, Ticks{0});
}

const std::string& Animator::RestingState() const {
    const std::string* state = &CurrentState();
    // A cycle of timed states never rests; it is followed once round.
    for (std::size_t steps = 0; steps < _states.size(); ++steps) {
        const auto it = std::find_if(_states.begin(), _states.end(),
                                     [&](const State& s) { return s.name == *state; });
        if (it == _states.end() || it->duration <= 0.0f) break;
        const auto timed = std::find_if(it->transitions.begin(), it->transitions.end(),
                                        [](const Transition& t) { return t.trigger.empty(); });
        if (timed == it->transitions.end()) break;
        state = &timed->to;
    }
    return *state;
}

float Animator::NormalizedTime() const {
    if (_states.empty()) return 0.0f;
    const Ticks duration = Time::SecondsToTicks(_states[_current].duration);
    // A state without duration is at its end at once, so a transition without a trigger leaves it
    // on the next Update.
    if (duration.count() <= 0) return 1.0f;
    return std::min(1.0f, static_cast<float>(static_cast<double>(_elapsed.count()) /
                                             static_cast<double>(duration.count())));
}

// Goes back to the first state without raising `stateEntered`; triggers already set stay set.
void Animator::OnEnable() {
    if (_states.empty()) return;
    _current = 0;
    _elapsed = Ticks{0};
}

void Animator::Update() {
    if (_states.empty()) return;
    _elapsed += Time::DeltaTicks();
    // One transition per frame, as a frame shows one state.
    TakeTransition();
}

bool Animator::TakeTransition() {
    const State& state = _states[_current];
    // The first due transition in the order they were added wins.
    for (const Transition& transition : state.transitions) {
        const bool due =
            transition.trigger.empty() ? NormalizedTime() >= 1.0f : GetTrigger(transition.trigger);
        if (!due) continue;
        // Time left over past a state's end carries into the next, so a chain
        // of timed states keeps to frame time; a trigger starts the next afresh.
        const Ticks carried =
            transition.trigger.empty() ? _elapsed - Time::SecondsToTicks(state.duration) : Ticks{0};
        if (!transition.trigger.empty()) _triggers.erase(transition.trigger);
        Enter(transition.to, carried);
        return true;
    }
    return false;
}

bool Animator::Enter(const std::string& name, Ticks elapsed) {
    const auto it = std::find_if(_states.begin(), _states.end(),
                                 [&](const State& s) { return s.name == name; });
    if (it == _states.end()) return false;
    // NormalizedTime rounds to float and can reach 1 slightly early, which would make the carried
    // time negative.
    _elapsed = std::max(Ticks{0}, elapsed);
    _current = static_cast<std::size_t>(it - _states.begin());
    // Raised last, so a listener that asks for the current state or its time already sees the new
    // one.
    stateEntered.Invoke(it->name);
    return true;
}

}  // namespace engine
