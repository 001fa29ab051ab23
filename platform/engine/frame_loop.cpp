/*
 * Drives the engine one frame at a time over the shared time, input, routine, scene and
 * main-thread queue state. RunFrame takes them through a fixed order, with hooks in between for
 * outside modules, and one flag rejects both a nested frame and a Reset from inside a frame. Hooks
 * of all stages share one list, from which RunHooks picks those of its stage.
 */
#include "platform/engine/frame_loop.h"

#include "platform/engine/debug.h"
#include "platform/engine/guarded_call.h"
#include "platform/engine/input/input.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/routine_scheduler.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/layout_rebuilder.h"

namespace engine {

FrameLoop& FrameLoop::Instance() {
    static FrameLoop loop;
    return loop;
}

void FrameLoop::RunFrame() {
    if (_inFrame) {
        Debug::LogError(
            "RunFrame: a frame is running already; waits are co_await, not nested frames");
        return;
    }
    // Whatever escapes a stage, the next frame must still be allowed to run.
    struct InFrameGuard {
        bool& flag;
        explicit InFrameGuard(bool& f) : flag(f) { flag = true; }
        ~InFrameGuard() { flag = false; }
    } inFrame(_inFrame);
    auto& routines = detail::RoutineScheduler::Instance();
    // One reference serves the whole frame, as the pending load is the last step.
    auto& scene = SceneManager::ActiveScene();
    Time::BeginFrame();
    routines.BeginFrame();
    Input::BeginFrame();
    EventSystem::RunInputStage();
    RunHooks(FrameStage::Input);
    scene.RunStarts();
    scene.RunUpdates();
    routines.ResumeFrameWaits();
    RunHooks(FrameStage::Tweens);
    scene.RunLateUpdates();
    LayoutRebuilder::RebuildPending();
    RunHooks(FrameStage::Rendering);
    routines.ResumeEndOfFrame();
    MainThreadQueue::Instance().Drain();
    // Comes after the routines and the queue, so what they destroy still goes in this frame.
    scene.ProcessDestroyQueue();
    SceneManager::RunPendingLoad();
}

void FrameLoop::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

FrameLoop::HookId FrameLoop::AddStageHook(FrameStage stage, std::function<void()> hook) {
    // Ids count up from 1 and are not reused, so 0 names no hook.
    _hooks.push_back({++_nextHookId, stage, std::move(hook)});
    return _nextHookId;
}

void FrameLoop::RemoveStageHook(HookId id) {
    std::erase_if(_hooks, [id](const Hook& hook) { return hook.id == id; });
}

void FrameLoop::RunHooks(FrameStage stage) {
    // By index over the hooks present now: a hook may add or remove hooks.
    std::size_t count = _hooks.size();
    for (std::size_t i = 0; i < count && i < _hooks.size(); ++i) {
        if (_hooks[i].stage != stage) continue;
        // Runs a copy: a hook that adds or removes hooks may move or destroy the stored function
        // during its own call.
        auto run = _hooks[i].run;
        detail::GuardedCall(run, [] { return std::string("Frame stage hook"); });
    }
}

void FrameLoop::Reset(std::unique_ptr<Clock> clock) {
    // RunFrame holds a reference to the active scene, so the world must not be replaced under it.
    if (_inFrame) {
        Debug::LogError("FrameLoop::Reset cannot run inside a frame");
        return;
    }
    SceneManager::Reset();
    detail::RoutineScheduler::Instance().Clear();
    MainThreadQueue::Instance().Clear();
    Time::SetClock(std::move(clock));
    Time::SetTimeScale(1.0f);
    // Raised last, so listeners already find the new clock and time scale.
    _onReset.Invoke();
}

}  // namespace engine
