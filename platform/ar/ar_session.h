#pragma once
// The AR session: while enabled it tracks the device, frame by frame. Every
// AR component reads the same per-frame sample from here, whatever order
// their updates run in.
#include <cstdint>

#include "platform/ar/pose.h"
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"

namespace ar {

class ARSession : public engine::Behaviour {
  public:
    struct Frame {
        Pose devicePose;  // session space; the last tracked pose while not tracking
        bool tracking = false;
    };

    // The current frame's sample: not tracking while the session is disabled
    // or the device has lost tracking.
    const Frame& CurrentFrame();

    // Forgets every plane and starts detection anew (managers hear it at once).
    void Reset();
    int ResetCount() const { return _resetCount; }
    engine::Event<>& OnReset() { return _onReset; }

  private:
    Frame _frame;
    std::int64_t _sampledFrame = -1;
    int _resetCount = 0;
    engine::Event<> _onReset;
};

}  // namespace ar
