#pragma once
// Waits for a backend task outside the frames (before the app's scene runs,
// or in a test), doing the web worker's and the main thread's part meanwhile.
#include <chrono>
#include <string>

#include "platform/backend/task.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/web_worker.h"

namespace quillora {

// The task's failure text, or "" when it completed. The patience only stops
// a hang: sanitizer builds on a busy machine answer slowly.
template <typename T>
std::string AwaitTask(const backend::Task<T>& task,
                      std::chrono::seconds patience = std::chrono::seconds(60)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < deadline) {
        engine::WebWorker::Instance().WaitUntilIdle(std::chrono::milliseconds(100));
        engine::MainThreadQueue::Instance().Drain();
    }
    if (task.IsCompletedSuccessfully()) return "";
    if (!task.IsCompleted()) return "no answer within a minute";
    if (task.IsCanceled()) return "cancelled";
    auto error = task.Exception();
    return error ? error->ToString() : "failed";
}

}  // namespace quillora
