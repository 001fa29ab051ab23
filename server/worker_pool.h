#pragma once
// The request threads. Ours rather than the HTTP library's pool so that the
// thread count fits the service (each open push stream and each kept-alive
// connection holds a thread) and so that the hand-over of every connection goes
// through code the thread sanitizer sees.
#include <httplib.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace server {

class WorkerPool : public httplib::TaskQueue {
  public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool() override;

    void enqueue(std::function<void()> job) override;
    // Runs what is queued, then joins every thread.
    void shutdown() override;

  private:
    void Work();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

}  // namespace server
