#pragma once
// A few worker threads for blocking work that the main thread must not wait
// for (the gallery plug-in's image and video jobs). Work runs in the order it
// was handed in; what it completes goes back through MainThreadQueue.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class ThreadPool {
  public:
    static ThreadPool& Instance();

    explicit ThreadPool(std::size_t threads);
    ~ThreadPool();  // finishes the queued work, then joins
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Any thread. Returns false, running nothing, once the pool is shutting down.
    bool Run(std::function<void()> work);
    // Any thread but a worker: blocks until no work is queued or running. The
    // headless app and tests wait on it so answers land in a fixed frame.
    void WaitUntilIdle();

  private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _queue;
    std::size_t _running = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;  // last: started after the state above exists
};

}  // namespace engine
