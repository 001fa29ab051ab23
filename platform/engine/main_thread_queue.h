#pragma once
// Work that completes on another thread (HTTP, backend, encoder, gallery jobs)
// is posted here and runs on the main thread when the frame drains the queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class MainThreadQueue {
  public:
    using Work = std::function<void()>;

    static MainThreadQueue& Instance();

    // Any thread.
    void Post(Work work);

    // Main thread. Runs the work that was queued when the call began; work
    // posted while draining waits for the next drain, so a frame always ends.
    std::size_t Drain();

    // Main thread, for waits outside the frame loop (tools, tests): blocks until
    // work is queued or the timeout passes. Returns whether work is queued.
    bool WaitForWork(std::chrono::milliseconds timeout);

    std::size_t Pending() const;

  private:
    mutable std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<Work> _work;
};

}  // namespace engine
