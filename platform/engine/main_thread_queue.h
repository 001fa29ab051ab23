#pragma once
// Work that completes on another thread (HTTP, backend, encoder, gallery jobs)
// is posted here and runs on the main thread when the frame drains the queue.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/engine/weak_ref.h"

namespace engine {

class MainThreadQueue {
  public:
    using Work = std::function<void()>;

    static MainThreadQueue& Instance();

    // Any thread.
    void Post(Work work);

    // Any thread. The work runs only if `receiver` still lives when the queue
    // drains; otherwise it is dropped silently (completions routinely arrive
    // after the user left the screen).
    template <typename T, typename F>
    requires std::is_invocable_v<F&, T&>
    void Post(WeakRef<T> receiver, F work) {
        Post([receiver = std::move(receiver), work = std::move(work)]() mutable {
            if (T* target = receiver.Lock()) work(*target);
        });
    }

    // Main thread. Runs the work that was queued when the call began; work
    // posted while draining waits for the next drain, so a frame always ends.
    std::size_t Drain();

    // Main thread, for waits outside the frame loop (tools, tests): blocks until
    // work is queued or the timeout passes. Returns whether work is queued.
    bool WaitForWork(std::chrono::milliseconds timeout);

    std::size_t Pending() const;
    // Drops queued work without running it (tests, between runs).
    void Clear();

  private:
    mutable std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<Work> _work;
};

}  // namespace engine
