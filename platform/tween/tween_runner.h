#pragma once
// Tween internals: the running tweens and the frame stage that advances them.
// Not for use outside platform/tween.
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/lifetime_token.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace tween::detail {

struct TweenState {
    engine::LifetimeWatch target;
    const engine::LifetimeToken* targetId = nullptr;  // identity only, for KillTweensOf
    engine::Ticks created{0};                         // frame time when made
    engine::Ticks delay{0};
    engine::Ticks duration{0};
    Ease ease = Ease::OutQuad;
    int loops = 1;  // -1: endless
    Motion motion;
    std::function<void()> onComplete;
    bool begun = false;
    bool done = false;               // completed, killed or its target gone
    bool applying = false;           // inside its setter
    bool completeRequested = false;  // Kill(true) from inside its setter
};

class TweenRunner {
  public:
    static TweenRunner& Instance();

    std::shared_ptr<TweenState> Add(const engine::LifetimeToken& target, engine::Ticks duration,
                                    Ease ease, Motion motion);
    void Kill(TweenState& tween, bool complete);
    int KillTweensOf(const engine::LifetimeToken& target, bool complete);

  private:
    TweenRunner();
    // The frame's tween stage.
    void Advance();
    void Step(TweenState& tween, engine::Ticks elapsed);
    void Finish(TweenState& tween);
    void Apply(TweenState& tween, const std::function<void()>& set);

    std::vector<std::shared_ptr<TweenState>> _tweens;  // in order of creation
};

}  // namespace tween::detail
