/*
 * Runs queued jobs on worker threads. Run appends a job under the mutex and Work takes jobs from
 * the front, running each with the mutex released. One condition variable carries every change of
 * state, to workers and idle waiters alike.
 */
#include "platform/engine/thread_pool.h"

namespace engine {

ThreadPool& ThreadPool::Instance() {
    static ThreadPool pool(2);
    return pool;
}

ThreadPool::ThreadPool(std::size_t threads) {
    for (std::size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { Work(); });
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    for (auto& thread : _threads) thread.join();
}

bool ThreadPool::Run(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return false;
        _queue.push_back(std::move(work));
    }
    // Waking a single thread could pick one in WaitUntilIdle and leave the job waiting.
    _changed.notify_all();
    return true;
}

void ThreadPool::WaitUntilIdle() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _queue.empty() && _running == 0; });
}

void ThreadPool::Work() {
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return _stopping || !_queue.empty(); });
        if (_queue.empty()) return;  // stopping, nothing left
        auto work = std::move(_queue.front());
        _queue.pop_front();
        // Counted before the lock is released, so an emptied queue is not mistaken for an idle
        // pool.
        ++_running;
        lock.unlock();
        work();
        work = nullptr;  // captured state goes before the pool counts the work done
        lock.lock();
        --_running;
        _changed.notify_all();
    }
}

}  // namespace engine
