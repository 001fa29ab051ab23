/*
 * Runs coroutines for behaviours across frames. Start runs a routine to its first wait, where
 * Suspend records what it waits for; the two stage functions later pick the tasks whose wait is
 * over and hand them to Resume, which calls Finish if no new wait was recorded. Finished tasks
 * stay in the list until Purge, so indices hold while a stage walks it.
 */
#include "platform/engine/routine_scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/engine/behaviour.h"
#include "platform/engine/debug.h"
#include "platform/engine/time.h"

namespace engine::detail {

RoutineTask::~RoutineTask() {
    if (root) root.destroy();
}

RoutineScheduler& RoutineScheduler::Instance() {
    static RoutineScheduler scheduler;
    return scheduler;
}

std::shared_ptr<RoutineTask> RoutineScheduler::Start(Behaviour& owner, Routine::Handle root) {
    auto task = std::make_shared<RoutineTask>();
    root.promise().task = task.get();
    task->owner = &owner;
    task->root = root;
    task->resumePoint = root;
    // Listed in both places before the first resume, so Finish can take a routine that ends
    // without waiting off its owner. The caller then gets a finished task.
    owner._routines.push_back(task);
    _tasks.push_back(task);
    Resume(task);
    return task;
}

void RoutineScheduler::Stop(RoutineTask& task) {
    if (task.finished) return;
    // A coroutine frame must not be destroyed while its code runs, so Resume acts on the request
    // once control is back.
    if (task.running) {
        task.stopRequested = true;
        return;
    }
    Finish(task);
}

void RoutineScheduler::Suspend(RoutineTask& task, std::coroutine_handle<> at, WaitAwaiter& wait) {
    using Kind = WaitAwaiter::Kind;
    task.resumePoint = at;
    task.kind = wait.kind;
    task.waiting = true;
    // A frame wait begun in frame 5 is stamped 5 and skipped until the serial is 6. An
    // end-of-frame wait stamped 4 resumes when that stage raises its serial to 5.
    task.stamp = wait.kind == Kind::EndOfFrame ? _endSerial : _frameSerial;
    task.predicate = std::move(wait.predicate);
    if (wait.kind == Kind::Seconds)
        task.target = Time::CurrentTicks() + Time::SecondsToTicks(wait.seconds);
    if (wait.kind == Kind::Realtime) {
        task.target = Time::UnscaledTicks() + Time::SecondsToTicks(wait.seconds);
    }
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineTask>& task) {
    // Suspend sets this again when the routine reaches another wait; if it is still false after
    // the resume, the routine has ended.
    task->waiting = false;
    task->predicate = nullptr;
    task->running = true;
    task->resumePoint.resume();
    task->running = false;
    if (!task->waiting || task->failed || task->stopRequested) Finish(*task);
}

void RoutineScheduler::Finish(RoutineTask& task) {
    if (task.finished) return;
    task.finished = true;
    task.waiting = false;
    // Emptied before the frame goes, so the task's destructor cannot destroy it a second time.
    auto root = std::exchange(task.root, nullptr);
    if (task.owner) {
        std::erase_if(task.owner->_routines, [&](const auto& t) { return t.get() == &task; });
    }
    // Destroying the outermost frame destroys the awaited inner ones first.
    if (root) root.destroy();
}

void RoutineScheduler::ResumeFrameWaits() {
    using Kind = WaitAwaiter::Kind;
    // Routines started during the pass land past this count and are not visited.
    std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto task = _tasks[i];
        if (!task->waiting || task->kind == Kind::EndOfFrame || task->stamp >= _frameSerial) {
            continue;
        }
        if (task->owner->IsMarked()) continue;
        bool ready = true;
        if (task->kind == Kind::Seconds) ready = Time::CurrentTicks() >= task->target;
        if (task->kind == Kind::Realtime) ready = Time::UnscaledTicks() >= task->target;
        if (task->kind == Kind::Until) {
            try {
                ready = task->predicate();
            } catch (const std::exception& e) {
                Debug::LogError("Routine on " + task->owner->Name() + " failed: " + e.what());
                Finish(*task);
                continue;
            }
        }
        // The predicate may itself have stopped this routine, which clears waiting.
        if (ready && task->waiting) Resume(task);
    }
    Purge();
}

void RoutineScheduler::ResumeEndOfFrame() {
    ++_endSerial;
    std::size_t count = _tasks.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto task = _tasks[i];
        if (!task->waiting || task->kind != WaitAwaiter::Kind::EndOfFrame) continue;
        if (task->stamp >= _endSerial || task->owner->IsMarked()) continue;
        Resume(task);
    }
    Purge();
}

void RoutineScheduler::Clear() {
    // Moved out so that destructors run by the dying frames cannot change the list being walked.
    auto tasks = std::move(_tasks);
    for (auto& task : tasks) Finish(*task);
    _frameSerial = 0;
    _endSerial = 0;
}

void RoutineScheduler::Purge() {
    std::erase_if(_tasks, [](const auto& task) { return task->finished; });
}

}  // namespace engine::detail
