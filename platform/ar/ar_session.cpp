/*
 * Samples the device once per frame number and shares the result; a reset only counts itself and
 * notifies listeners.
 */
#include "platform/ar/ar_session.h"

#include "platform/ar/simulated_device.h"
#include "platform/engine/time.h"

namespace ar {

const ARSession::Frame& ARSession::CurrentFrame() {
    std::int64_t frame = engine::Time::FrameCount();
    // Disabling the session after this frame's first call shows only next frame.
    if (_sampledFrame == frame) return _frame;
    _sampledFrame = frame;
    auto sample = SimulatedDevice::Sample();
    _frame.tracking = IsActiveAndEnabled() && sample.tracking;
    if (_frame.tracking) _frame.devicePose = sample.pose;
    return _frame;
}

void ARSession::Reset() {
    ++_resetCount;
    _onReset.Invoke();
}

}  // namespace ar
