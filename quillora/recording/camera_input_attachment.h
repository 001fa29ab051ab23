#pragma once
// Runs a frame source's work at the end of every frame, after rendering, on
// the first camera's object. Destroying the component ends the work.
#include <functional>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"

namespace quillora {

class CameraInputAttachment : public engine::Behaviour {
  public:
    // Replaces the work; an empty function stops it at once, before the
    // component itself goes at the end of the frame.
    void Run(std::function<void()> frameEnd);

  private:
    engine::Routine EveryFrameEnd();

    std::function<void()> _frameEnd;
    engine::RoutineHandle _routine;
};

}  // namespace quillora
