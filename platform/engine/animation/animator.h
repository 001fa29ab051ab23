#pragma once
// An animation controller: named states, each lasting its duration of frame
// time, and transitions between them taken on a trigger or when a state's
// time is up. What an animation looks like is left to whoever draws: it reads
// the current state and its normalised time (0 at entry, 1 at its end).
//
// A trigger stays set until a transition takes it, so a request made while
// another state runs waits for the first state that can use it. The
// controller steps once per frame, in Update, on frame time.
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/clock.h"
#include "platform/engine/event.h"

namespace engine {

class Animator : public Behaviour {
  public:
    struct Transition {
        std::string to;
        std::string trigger;  // empty: taken when the state's time is up
    };
    struct State {
        std::string name;
        float duration = 0.0f;  // seconds; 0 is a resting state (time 1 at once)
        std::vector<Transition> transitions;
    };

    // The first state added is where the controller starts (and starts again
    // when its object is enabled anew, as a model that reappears closed).
    void AddState(State state);

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool GetTrigger(const std::string& name) const { return _triggers.contains(name); }

    // Enters `name` at once, as a model shown where another one left off;
    // false when there is no such state.
    bool Play(const std::string& name);

    const std::string& CurrentState() const;
    // Where the controller comes to rest: the current state if it rests there,
    // else where its time-up transitions lead.
    const std::string& RestingState() const;
    float NormalizedTime() const;
    // Raised with the name of each state entered.
    Event<const std::string&> stateEntered;

  protected:
    void OnEnable() override;
    void Update() override;

  private:
    bool Enter(const std::string& name, Ticks elapsed);
    bool TakeTransition();

    std::vector<State> _states;
    std::unordered_set<std::string> _triggers;
    std::size_t _current = 0;
    Ticks _elapsed{0};  // whole ticks, so a state of n frames ends in exactly n frames
};

}  // namespace engine
