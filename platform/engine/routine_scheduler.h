#pragma once
// Engine internals: the running routines and the frame stages that resume
// them. Not for use outside platform/engine.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/clock.h"
#include "platform/engine/routine.h"

namespace engine {
class Behaviour;
}

namespace engine::detail {

struct RoutineTask {
    Behaviour* owner = nullptr;
    std::coroutine_handle<> root;         // owned; the routine passed to StartCoroutine
    std::coroutine_handle<> resumePoint;  // the innermost routine, suspended at its wait
    WaitAwaiter::Kind kind = WaitAwaiter::Kind::NextFrame;
    bool waiting = false;
    Ticks target{0};
    std::function<bool()> predicate;
    std::uint64_t stamp = 0;  // stage serial at the time the wait began
    bool running = false;
    bool stopRequested = false;
    bool failed = false;
    bool finished = false;

    RoutineTask() = default;
    RoutineTask(const RoutineTask&) = delete;
    RoutineTask& operator=(const RoutineTask&) = delete;
    ~RoutineTask();
};

class RoutineScheduler {
  public:
    static RoutineScheduler& Instance();

    // Takes ownership of `root`, runs it to its first wait.
    std::shared_ptr<RoutineTask> Start(Behaviour& owner, Routine::Handle root);
    // Destroys the routine's frames now, or at its next wait when it is running.
    void Stop(RoutineTask& task);
    void Suspend(RoutineTask& task, std::coroutine_handle<> at, WaitAwaiter& wait);

    void BeginFrame() { ++_frameSerial; }
    void ResumeFrameWaits();
    void ResumeEndOfFrame();
    void Clear();

  private:
    void Resume(const std::shared_ptr<RoutineTask>& task);
    void Finish(RoutineTask& task);
    void Purge();

    std::vector<std::shared_ptr<RoutineTask>> _tasks;  // in order of start
    std::uint64_t _frameSerial = 0;                    // frames begun
    std::uint64_t _endSerial = 0;                      // end-of-frame stages begun
};

}  // namespace engine::detail
