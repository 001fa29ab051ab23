#pragma once
// The outcome of one backend request: it runs, then ends once, completed (with
// a value), failed (with an AggregateException) or cancelled. Tasks are shared
// handles and thread-safe; requests end them on worker threads, and the app
// reads their outcome in a continuation on the main thread.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/backend/aggregate_exception.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/weak_ref.h"

namespace backend {

enum class TaskStatus { Running, Completed, Faulted, Canceled };

template <typename T>
class Task;
template <typename T>
class TaskCompletionSource;

namespace detail {

template <typename T>
using TaskValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <typename T>
class TaskState : public std::enable_shared_from_this<TaskState<T>> {
  public:
    using Value = TaskValue<T>;

    // False when the task had ended before; the first end wins.
    bool End(TaskStatus status, std::optional<Value> value,
             std::shared_ptr<const AggregateException> error) {
        std::vector<std::function<void()>> callbacks;
        {
            std::lock_guard lock(_mutex);
            if (_status != TaskStatus::Running) return false;
            _status = status;
            _value = std::move(value);
            _error = std::move(error);
            callbacks.swap(_callbacks);
        }
        for (auto& callback : callbacks) callback();
        return true;
    }

    // Runs `callback` on the thread that ends the task, or at once when it has ended.
    void OnEnded(std::function<void()> callback) {
        {
            std::lock_guard lock(_mutex);
            if (_status == TaskStatus::Running) {
                _callbacks.push_back(std::move(callback));
                return;
            }
        }
        callback();
    }

    TaskStatus Status() const {
        std::lock_guard lock(_mutex);
        return _status;
    }

    // The value and the error never change once the task has ended.
    const Value* ValueIfCompleted() const {
        std::lock_guard lock(_mutex);
        return _status == TaskStatus::Completed ? &*_value : nullptr;
    }

    std::shared_ptr<const AggregateException> Error() const {
        std::lock_guard lock(_mutex);
        return _error;
    }

  private:
    mutable std::mutex _mutex;
    TaskStatus _status = TaskStatus::Running;
    std::optional<Value> _value;
    std::shared_ptr<const AggregateException> _error;
    std::vector<std::function<void()>> _callbacks;
};

struct TaskAccess {
    template <typename T>
    static const std::shared_ptr<TaskState<T>>& State(const Task<T>& task) {
        return task._state;
    }
    template <typename T>
    static Task<T> Make(std::shared_ptr<TaskState<T>> state) {
        return Task<T>(std::move(state));
    }
};

// Ends `next` with what running `continuation` on `task` gives; what it throws
// fails `next` instead of escaping.
template <typename R, typename F, typename T>
void RunContinuation(F& continuation, const Task<T>& task, TaskState<R>& next) {
    try {
        if constexpr (std::is_void_v<R>) {
            continuation(task);
            next.End(TaskStatus::Completed, std::monostate{}, nullptr);
        } else {
            next.End(TaskStatus::Completed, continuation(task), nullptr);
        }
    } catch (const Exception& e) {
        next.End(TaskStatus::Faulted, std::nullopt,
                 std::make_shared<AggregateException>(
                     std::vector<std::shared_ptr<const Exception>>{e.Clone()}));
    } catch (const std::exception& e) {
        next.End(TaskStatus::Faulted, std::nullopt,
                 std::make_shared<AggregateException>(std::vector<std::shared_ptr<const Exception>>{
                     std::make_shared<Exception>(e.what())}));
    }
}

}  // namespace detail

template <typename T>
class Task {
  public:
    TaskStatus Status() const { return _state->Status(); }
    // True once the task has ended in any of the three ways.
    bool IsCompleted() const { return Status() != TaskStatus::Running; }
    bool IsCompletedSuccessfully() const { return Status() == TaskStatus::Completed; }
    bool IsFaulted() const { return Status() == TaskStatus::Faulted; }
    bool IsCanceled() const { return Status() == TaskStatus::Canceled; }

    // The value of a completed task. Reading it from a task that failed throws
    // its AggregateException; from a cancelled or running one, a backend::Exception.
    template <typename U = T>
    requires(!std::is_void_v<U>) const U& Result() const {
        if (const auto* value = _state->ValueIfCompleted()) return *value;
        if (auto error = _state->Error()) throw AggregateException(*error);
        throw backend::Exception(IsCanceled() ? "The task was cancelled." : "The task is running.");
    }

    // The failure of a faulted task; null otherwise.
    std::shared_ptr<const AggregateException> Exception() const { return _state->Error(); }

    // Runs `continuation(task)` on the main thread (through the main-thread
    // queue) once this task has ended, however it ended. The returned task ends
    // when the continuation has returned: completed with its result, or failed
    // with what it threw.
    template <typename F>
    auto ContinueWithOnMainThread(F continuation) const
        -> Task<std::invoke_result_t<F&, const Task<T>&>> {
        return Continue(std::move(continuation), [] { return true; });
    }

    // As above, for a continuation that belongs to an engine object: when
    // `owner` is gone by the time the continuation would run, it is dropped
    // silently and the returned task ends cancelled.
    template <typename O, typename F>
    auto ContinueWithOnMainThread(engine::WeakRef<O> owner, F continuation) const
        -> Task<std::invoke_result_t<F&, const Task<T>&>> {
        return Continue(std::move(continuation), [owner] { return owner.Lock() != nullptr; });
    }

  private:
    friend struct detail::TaskAccess;
    template <typename>
    friend class Task;
    explicit Task(std::shared_ptr<detail::TaskState<T>> state) : _state(std::move(state)) {}

    template <typename F, typename Alive>
    auto Continue(F continuation, Alive alive) const
        -> Task<std::invoke_result_t<F&, const Task<T>&>> {
        using R = std::invoke_result_t<F&, const Task<T>&>;
        auto next = std::make_shared<detail::TaskState<R>>();
        auto fn = std::make_shared<F>(std::move(continuation));
        std::weak_ptr<detail::TaskState<T>> weak = _state;
        _state->OnEnded([weak, next, fn, alive] {
            // The state is alive: it is the one ending right now.
            Task<T> ended(weak.lock());
            engine::MainThreadQueue::Instance().Post([ended, next, fn, alive] {
                if (!alive()) {
                    next->End(TaskStatus::Canceled, std::nullopt, nullptr);
                    return;
                }
                detail::RunContinuation<R>(*fn, ended, *next);
            });
        });
        return Task<R>(next);
    }

    std::shared_ptr<detail::TaskState<T>> _state;
};

}  // namespace backend
