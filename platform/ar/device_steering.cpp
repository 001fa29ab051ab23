#include "platform/ar/device_steering.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/debug.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"

namespace ar {
namespace {

// The phone is held no closer than this to the floor or the ceiling.
constexpr float kHeightMargin = 0.1f;
// A stalled frame moves the device no further than this much time would.
constexpr float kLongestStep = 0.1f;

struct Heading {
    float heading;  // degrees clockwise from -Z, seen from above
    float pitch;    // degrees up
};

Heading HeadingOf(const Pose& pose) {
    const glm::vec3 forward = pose.Forward();
    return {glm::degrees(std::atan2(forward.x, -forward.z)),
            glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)))};
}

glm::quat RotationOf(const Heading& heading) {
    return glm::angleAxis(glm::radians(-heading.heading), glm::vec3(0.0f, 1.0f, 0.0f)) *
           glm::angleAxis(glm::radians(heading.pitch), glm::vec3(1.0f, 0.0f, 0.0f));
}

// Moves along each floor axis on its own, so a walk into furniture slides along it.
glm::vec2 Walk(glm::vec2 at, glm::vec2 step, const SimulatedRoom& room) {
    // Put somewhere blocked (a scripted path may), any move is a way out.
    const bool free = room.CanStandAt(at, DeviceSteering::kClearance);
    for (int axis = 0; axis < 2; ++axis) {
        glm::vec2 next = at;
        next[axis] += step[axis];
        if (!free || room.CanStandAt(next, DeviceSteering::kClearance)) at = next;
    }
    return at;
}

// Rounded so that a rest is written the same way each time (never "-0").
float Whole(float degrees) {
    return std::round(degrees) + 0.0f;
}

// "Device: at (x, y, z) m, ..." or "Device: moving from (x, y, z) m, ...".
void LogPose(const char* where, const Pose& pose) {
    const Heading heading = HeadingOf(pose);
    engine::Debug::Log(fmt::format(
        "Device: {} ({:.2f}, {:.2f}, {:.2f}) m, heading {:.0f} degrees, pitch {:.0f} degrees",
        where, pose.position.x, pose.position.y, pose.position.z, Whole(heading.heading),
        Whole(heading.pitch)));
}

bool SessionRuns() {
    auto* session = engine::SceneManager::ActiveScene().FindObjectOfType<ARSession>();
    return session && session->IsActiveAndEnabled();
}

}  // namespace

DeviceSteering::DeviceSteering()
    : _hook(engine::FrameLoop::Instance().AddStageHook(engine::FrameStage::Input,
                                                       [this] { Steer(); })) {}

DeviceSteering::~DeviceSteering() {
    engine::FrameLoop::Instance().RemoveStageHook(_hook);
}

void DeviceSteering::Hold(Move move, bool held) {
    _held[static_cast<std::size_t>(move)] = held;
}

void DeviceSteering::ReleaseAll() {
    _held = {};
    _looking = false;
}

void DeviceSteering::SetLooking(bool looking) {
    _looking = looking;
}

void DeviceSteering::Look(glm::vec2 degrees) {
    _pendingLook += degrees;
}

float DeviceSteering::Axis(Move positive, Move negative) const {
    return (Held(positive) ? 1.0f : 0.0f) - (Held(negative) ? 1.0f : 0.0f);
}

void DeviceSteering::Steer() {
    const bool steering = _looking || _pendingLook != glm::vec2(0.0f) ||
                          std::find(_held.begin(), _held.end(), true) != _held.end();
    if (!steering) {
        if (_moved) LogPose("at", SimulatedDevice::Sample().pose);
        _moved = false;
        return;
    }
    if (!SessionRuns()) {
        _pendingLook = glm::vec2(0.0f);
        return;
    }
    const float seconds = std::min(engine::Time::UnscaledDeltaTime(), kLongestStep);
    const Pose pose = SimulatedDevice::Sample().pose;
    if (!_moved) LogPose("moving from", pose);

    Heading heading = HeadingOf(pose);
    heading.heading +=
        Axis(Move::TurnRight, Move::TurnLeft) * kTurnSpeed * seconds + _pendingLook.x;
    heading.pitch = std::clamp(
        heading.pitch + Axis(Move::TiltUp, Move::TiltDown) * kTurnSpeed * seconds + _pendingLook.y,
        -kMaxPitch, kMaxPitch);
    _pendingLook = glm::vec2(0.0f);

    const float angle = glm::radians(heading.heading);
    const glm::vec2 ahead{std::sin(angle), -std::cos(angle)};
    const glm::vec2 right{std::cos(angle), std::sin(angle)};
    glm::vec2 direction =
        Axis(Move::Forward, Move::Back) * ahead + Axis(Move::Right, Move::Left) * right;
    // Forward and sideways at once is no faster than either.
    if (glm::length(direction) > 1.0f) direction = glm::normalize(direction);
    const glm::vec2 floorPoint = Walk({pose.position.x, pose.position.z},
                                      direction * kWalkSpeed * seconds, SimulatedDevice::Room());
    const float height =
        std::clamp(pose.position.y + Axis(Move::Up, Move::Down) * kRaiseSpeed * seconds,
                   kHeightMargin, SimulatedRoom::kRoomHeight - kHeightMargin);

    SimulatedDevice::SetPose({{floorPoint.x, height, floorPoint.y}, RotationOf(heading)});
    _moved = true;
}

}  // namespace ar
