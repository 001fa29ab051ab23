/*
 * Holds the state of the one simulated device and works out its pose for the current frame. A
 * sample comes from the held pose if there is one, otherwise from the path at the time since its
 * start, and the tracking switch is applied last. The state is created on first access, which also
 * registers the reset with the frame loop.
 */
#include "platform/ar/simulated_device.h"

#include <optional>
#include <utility>

#include "platform/ar/simulated_room.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"

namespace ar {
namespace {

struct DeviceState {
    DevicePath path;
    std::optional<Pose> heldPose;  // overrides the path
    engine::Ticks pathStart{};
    bool trackingLost = false;
    CameraIntrinsics camera;
};

// The start lies one path length before time zero: for a 3 second path, a sample at time 0 has 3
// seconds elapsed and so is at the end.
DeviceState Initial() {
    DeviceState state;
    state.path = DevicePath::LookDownAtTable(SimulatedRoom::Default());
    // Already at the end of the look: the device starts out looking at the table.
    state.pathStart = -state.path.Duration();
    return state;
}

DeviceState& State() {
    // The initialiser runs once, so the listener is added once. Reset assigns over this object
    // instead of replacing it, so references handed out by State() and Camera() stay valid.
    static DeviceState state = [] {
        engine::FrameLoop::Instance().OnReset().AddListener([] { SimulatedDevice::Reset(); });
        return Initial();
    }();
    return state;
}

}  // namespace

void SimulatedDevice::SetPath(DevicePath path) {
    State().path = std::move(path);
    // A held pose takes precedence in Sample(), so the new path would have no effect if it stayed.
    State().heldPose.reset();
    State().pathStart = engine::Time::UnscaledTicks();
}

void SimulatedDevice::SetPose(const Pose& pose) {
    State().heldPose = pose;
}

void SimulatedDevice::SetTrackingLost(bool lost) {
    State().trackingLost = lost;
}

DevicePath::Sample SimulatedDevice::Sample() {
    const DeviceState& state = State();
    engine::Ticks elapsed = engine::Time::UnscaledTicks() - state.pathStart;
    DevicePath::Sample sample =
        state.heldPose ? DevicePath::Sample{*state.heldPose, true} : state.path.At(elapsed);
    // Only the flag changes; the pose is still filled in, so readers have to check tracking before
    // using it.
    if (state.trackingLost) sample.tracking = false;
    return sample;
}

const SimulatedRoom& SimulatedDevice::Room() {
    return SimulatedRoom::Default();
}

const CameraIntrinsics& SimulatedDevice::Camera() {
    return State().camera;
}

void SimulatedDevice::SetCamera(const CameraIntrinsics& camera) {
    State().camera = camera;
}

CameraProjection SimulatedDevice::ScreenProjection() {
    return CameraProjection(Camera(), {engine::Screen::Width(), engine::Screen::Height()});
}

void SimulatedDevice::Reset() {
    State() = Initial();
}

}  // namespace ar
