/*
 * Hands out frame time counted from the clock's construction; the main thread refreshes a shared
 * atomic value that other threads only read.
 */
#include "apps/quillora/frame_time_clock.h"

#include "platform/engine/time.h"

namespace quillora {

FrameTimeClock::FrameTimeClock()
    : _mainThread(std::this_thread::get_id()), _origin(engine::Time::UnscaledTicks().count()) {}

std::int64_t FrameTimeClock::Timestamp() {
    if (std::this_thread::get_id() == _mainThread) {
        _latest.store(engine::Time::UnscaledTicks().count() - _origin);
    }
    return _latest.load();
}

}  // namespace quillora
