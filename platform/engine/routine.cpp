/*
 * Implements how routines own their coroutine frames, hand control to each other and end. Awaiting
 * a child records the parent as its continuation and jumps into the child; the child's end jumps
 * back. Timed and conditional waits go to the scheduler. An exception marks the task shared by the
 * whole chain as failed, and the chain stops there.
 */
#include "platform/engine/routine.h"

#include <exception>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/debug.h"
#include "platform/engine/routine_scheduler.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (_handle) _handle.destroy();
        // Emptying `other` leaves one owner, so the frame is not destroyed twice.
        _handle = std::exchange(other._handle, nullptr);
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle handle) noexcept {
    auto& promise = handle.promise();
    // A failed routine ends as a whole: the routines awaiting it do not go on.
    if (promise.continuation && !(promise.task && promise.task->failed)) {
        return promise.continuation;
    }
    // Control returns to whoever resumed the chain. The finished frame stays suspended until its
    // owner destroys it.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(
    std::coroutine_handle<> parent) noexcept {
    auto& promise = child.promise();
    // The child has not run yet, as a routine starts suspended, so it has its task before its
    // first wait needs it.
    promise.task = task;
    promise.continuation = parent;
    return child;
}

// Also runs when the parent's frame is destroyed in mid-wait, so stopping the outermost routine
// unwinds the nested ones.
Routine::NestedAwaiter::~NestedAwaiter() {
    if (child) child.destroy();
}

void Routine::promise_type::unhandled_exception() const noexcept {
    std::string owner = task && task->owner ? task->owner->Name() : std::string("?");
    try {
        // Rethrows the exception being handled, to sort it by type.
        throw;
    } catch (const std::exception& e) {
        Debug::LogError("Routine on " + owner + " failed: " + e.what());
    } catch (...) {
        Debug::LogError("Routine on " + owner + " failed");
    }
    // Set before the final suspend, where FinalAwaiter reads it to decide whether the parent goes
    // on.
    if (task) task->failed = true;
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<> handle) {
    // The awaiter lives in the suspended coroutine's frame, so the reference is valid only as long
    // as that frame is.
    RoutineScheduler::Instance().Suspend(*task, handle, *this);
}

bool RoutineHandle::IsRunning() const {
    auto task = _task.lock();
    return task && !task->finished;
}

}  // namespace engine
