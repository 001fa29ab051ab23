#pragma once
// The producing side of a Task: whoever runs the request ends it, once, from
// any thread. Copies share one task.
#include <memory>
#include <utility>

#include "platform/backend/task.h"

namespace backend {

template <typename T>
class TaskCompletionSource {
  public:
    using Value = detail::TaskValue<T>;

    TaskCompletionSource() : _state(std::make_shared<detail::TaskState<T>>()) {}

    Task<T> GetTask() const { return detail::TaskAccess::Make(_state); }

    // Each returns false when the task had already ended.
    template <typename U = T>
    requires(!std::is_void_v<U>) bool TrySetResult(U value) const {
        return _state->End(TaskStatus::Completed, std::move(value), nullptr);
    }
    template <typename U = T>
    requires std::is_void_v<U>
    bool TrySetResult() const {
        return _state->End(TaskStatus::Completed, std::monostate{}, nullptr);
    }
    // Fails with this aggregate as the task's exception (forwarding a failure).
    bool TrySetAggregate(std::shared_ptr<const AggregateException> error) const {
        return _state->End(TaskStatus::Faulted, std::nullopt, std::move(error));
    }
    // Wraps the one exception in an aggregate, as every failed task holds one.
    bool TrySetException(std::shared_ptr<const Exception> error) const {
        return TrySetAggregate(std::make_shared<AggregateException>(
            std::vector<std::shared_ptr<const Exception>>{std::move(error)}));
    }
    bool TrySetCanceled() const { return _state->End(TaskStatus::Canceled, std::nullopt, nullptr); }

  private:
    std::shared_ptr<detail::TaskState<T>> _state;
};

// Runs `then` on the thread that ends `task` (or at once when it has ended):
// for the backend's own plumbing between requests. App code continues on the
// main thread with ContinueWithOnMainThread instead.
template <typename T, typename F>
void OnTaskEnded(const Task<T>& task, F then) {
    std::weak_ptr<detail::TaskState<T>> weak = detail::TaskAccess::State(task);
    detail::TaskAccess::State(task)->OnEnded(
        [weak, then = std::move(then)]() mutable { then(detail::TaskAccess::Make(weak.lock())); });
}

// Ends `target` the way `source` failed or was cancelled; false when `source` completed.
template <typename T, typename U>
bool ForwardUnsuccessful(const Task<T>& source, const TaskCompletionSource<U>& target) {
    if (source.IsCanceled()) {
        target.TrySetCanceled();
        return true;
    }
    if (source.IsFaulted()) {
        target.TrySetAggregate(source.Exception());
        return true;
    }
    return false;
}

template <typename T>
Task<T> CompletedTask(detail::TaskValue<T> value = {}) {
    TaskCompletionSource<T> source;
    if constexpr (std::is_void_v<T>) {
        source.TrySetResult();
    } else {
        source.TrySetResult(std::move(value));
    }
    return source.GetTask();
}

template <typename T>
Task<T> FailedTask(std::shared_ptr<const Exception> error) {
    TaskCompletionSource<T> source;
    source.TrySetException(std::move(error));
    return source.GetTask();
}

template <typename T>
Task<T> CanceledTask() {
    TaskCompletionSource<T> source;
    source.TrySetCanceled();
    return source.GetTask();
}

}  // namespace backend
