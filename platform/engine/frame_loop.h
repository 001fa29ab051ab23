#pragma once
// Runs one frame at a time, in this order:
//   1. clock sampled (Time), input sampled (Input, Screen), pointer events
//      of the interface (EventSystem), then the Input hooks
//   2. Start of behaviours that became active and enabled since the last Start stage
//   3. Update
//   4. routines waiting for a frame, for time or for a condition
//   5. the Tweens hooks
//   6. LateUpdate
//   7. interface layouts marked for rebuild (LayoutRebuilder), then the
//      Rendering hooks
//   8. routines waiting for the end of the frame
//   9. MainThreadQueue::Instance().Drain()
//  10. destruction of what was destroyed (OnDisable, OnDestroy, then freed)
//  11. a pending scene load
// Modules that the engine does not know (tweens, rendering) plug in
// through stage hooks. Everything here belongs to the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/event.h"

namespace engine {

enum class FrameStage { Input, Tweens, Rendering };

class FrameLoop {
  public:
    using HookId = std::uint64_t;

    static FrameLoop& Instance();

    void RunFrame();
    void RunFrames(int count);
    bool InFrame() const { return _inFrame; }

    // Hooks of a stage run in the order they were added. They survive Reset.
    HookId AddStageHook(FrameStage stage, std::function<void()> hook);
    void RemoveStageHook(HookId id);

    // Raised by Reset, after the objects are gone: modules drop their own state.
    Event<>& OnReset() { return _onReset; }

    // Starts the world over (tests, app exit): frees every object without
    // callbacks, forgets registered scenes, empties the main-thread queue,
    // and restarts time from zero on `clock` with a time scale of 1.
    void Reset(std::unique_ptr<Clock> clock);

  private:
    FrameLoop() = default;
    void RunHooks(FrameStage stage);

    struct Hook {
        HookId id;
        FrameStage stage;
        std::function<void()> run;
    };
    std::vector<Hook> _hooks;
    HookId _nextHookId = 0;
    bool _inFrame = false;
    Event<> _onReset;
};

}  // namespace engine
