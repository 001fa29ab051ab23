#include "apps/quillora/frame_pump.h"

#include <chrono>

#include "platform/engine/frame_loop.h"
#include "platform/engine/thread_pool.h"
#include "platform/engine/web_worker.h"

namespace quillora {
namespace {

// Only stops a hang: sanitizer builds on a busy machine answer slowly.
constexpr std::chrono::seconds kTransferPatience{60};

}  // namespace

void FramePump::RunFrame() {
    // Gallery jobs run on the pool: their answers land in a fixed frame too.
    engine::ThreadPool::Instance().WaitUntilIdle();
    if (!engine::WebWorker::Instance().WaitUntilIdle(kTransferPatience)) _stalled = true;
    engine::FrameLoop::Instance().RunFrame();
    ++_frames;
}

void FramePump::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

bool FramePump::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        RunFrame();
    }
    return condition();
}

}  // namespace quillora
