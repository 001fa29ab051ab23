/*
 * Hands work from other threads to the main thread through one mutex-guarded queue. Post appends
 * and wakes waiters; Drain takes the whole queue and runs it.
 */
#include "platform/engine/main_thread_queue.h"

#include <chrono>
#include <utility>

#include "platform/engine/guarded_call.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Instance() {
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(Work work) {
    {
        std::lock_guard lock(_mutex);
        _work.push_back(std::move(work));
    }
    _posted.notify_all();
}

std::size_t MainThreadQueue::Drain() {
    std::deque<Work> batch;
    {
        std::lock_guard lock(_mutex);
        // Swapping lets the work run without the lock, so it may call Post without deadlocking on
        // the mutex.
        batch.swap(_work);
    }
    for (auto& work : batch) {
        detail::GuardedCall(work, [] { return std::string("Main-thread work"); });
    }
    return batch.size();
}

bool MainThreadQueue::WaitForWork(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    return _posted.wait_for(lock, timeout, [this] { return !_work.empty(); });
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(_mutex);
    return _work.size();
}

void MainThreadQueue::Clear() {
    // Declared outside the lock's scope, so destructors of captured objects run after the mutex is
    // released.
    std::deque<Work> dropped;
    {
        std::lock_guard lock(_mutex);
        dropped.swap(_work);
    }
}

}  // namespace engine
