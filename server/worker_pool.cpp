/*
 * A fixed set of threads takes jobs from one queue in order of arrival and runs them outside the
 * lock. Shutdown only raises a flag and wakes the threads; each leaves when it finds the queue
 * empty.
 */
#include "server/worker_pool.h"

namespace server {

WorkerPool::WorkerPool(std::size_t threads) {
    _threads.reserve(threads);
    for (std::size_t i = 0; i < threads; ++i) _threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    Shutdown();
}

void WorkerPool::Enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void WorkerPool::Shutdown() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& thread : _threads) {
        // The destructor calls Shutdown again after an explicit call; threads already joined are
        // passed over.
        if (thread.joinable()) thread.join();
    }
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // The wait ends with no jobs only when stopping.
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job();
    }
}

}  // namespace server
