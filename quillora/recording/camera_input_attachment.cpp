/*
 * Runs the stored function at each frame's end from one coroutine, which Run starts only when none
 * is running and which idles while the function is empty.
 */
#include "quillora/recording/camera_input_attachment.h"

namespace quillora {

void CameraInputAttachment::Run(std::function<void()> frameEnd) {
    _frameEnd = std::move(frameEnd);
    if (_frameEnd && !_routine.IsRunning()) _routine = StartCoroutine(EveryFrameEnd());
}

engine::Routine CameraInputAttachment::EveryFrameEnd() {
    while (true) {
        co_await engine::EndOfFrame{};
        if (_frameEnd) _frameEnd();
    }
}

}  // namespace quillora
