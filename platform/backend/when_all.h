#pragma once
// One task for a group: it ends when every task of the group has ended. It
// fails when any failed (holding the inner exceptions of all that failed, in
// group order), else is cancelled when any was cancelled, else completes with
// the values in group order.
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/backend/task_completion_source.h"

namespace backend {

namespace detail {
template <typename T>
using WhenAllValue = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;
}

template <typename T>
Task<detail::WhenAllValue<T>> WhenAll(std::vector<Task<T>> tasks) {
    using R = detail::WhenAllValue<T>;
    TaskCompletionSource<R> source;
    if (tasks.empty()) {
        if constexpr (std::is_void_v<T>) {
            source.TrySetResult();
        } else {
            source.TrySetResult(R{});
        }
        return source.GetTask();
    }
    // Holds each task only once it has ended, so that a task that never ends
    // does not keep the group and itself alive in a cycle.
    struct Group {
        std::mutex mutex;
        std::vector<std::optional<Task<T>>> ended;
        std::size_t remaining = 0;
    };
    auto group = std::make_shared<Group>();
    group->remaining = tasks.size();
    group->ended.resize(tasks.size());
    auto finish = [source](const std::vector<std::optional<Task<T>>>& ended) {
        std::vector<std::shared_ptr<const Exception>> errors;
        bool canceled = false;
        for (const auto& task : ended) {
            if (auto error = task->Exception()) {
                errors.insert(errors.end(), error->InnerExceptions().begin(),
                              error->InnerExceptions().end());
            }
            canceled = canceled || task->IsCanceled();
        }
        if (!errors.empty()) {
            source.TrySetAggregate(std::make_shared<AggregateException>(std::move(errors)));
        } else if (canceled) {
            source.TrySetCanceled();
        } else if constexpr (std::is_void_v<T>) {
            source.TrySetResult();
        } else {
            R values;
            values.reserve(ended.size());
            for (const auto& task : ended) values.push_back(task->Result());
            source.TrySetResult(std::move(values));
        }
    };
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        OnTaskEnded(tasks[i], [group, finish, i](const Task<T>& task) {
            {
                std::lock_guard lock(group->mutex);
                group->ended[i] = task;
                if (--group->remaining != 0) return;
            }
            finish(group->ended);
        });
    }
    return source.GetTask();
}

}  // namespace backend
