/*
 * Keeps wanted values apart from current ones: Pinch and Turn change the wanted distance and
 * angles, and LateUpdate moves the camera a part of the way towards them in each frame. Init takes
 * the starting values from the camera's own transform and creates a target when none is set. The
 * order within LateUpdate matters, because Pan and the final position both use the rotation
 * computed just before them.
 */
#include "quillora/devtools/rot_test.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/engine/input/input.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace quillora {
namespace {

constexpr glm::vec3 kForward{0.0f, 0.0f, -1.0f};
constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kTurnScale = 0.002f;
constexpr float kPinchScale = 0.0025f;
constexpr float kPanScale = 0.003f;

// The result lies between 0 and 180 degrees and carries no sign. Rounding can push the dot product
// slightly past 1, where acos would give NaN, hence the clamp.
float UnsignedAngle(glm::vec3 a, glm::vec3 b) {
    return glm::degrees(
        std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.0f, 1.0f)));
}

// Wraps by one turn at most and then limits: with limits of -80 and 80, -370 becomes -10, while
// 100 becomes 80.
float ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

// The engine's cameras look down -z with a right-handed frame, so looking
// down and turning right are negative turns about x and y.
glm::quat PitchYaw(float pitchDegrees, float yawDegrees) {
    // The pitch on the right is applied first and the yaw then turns about the world's up axis, so
    // the horizon stays level.
    return glm::angleAxis(glm::radians(-yawDegrees), kUp) *
           glm::angleAxis(glm::radians(-pitchDegrees), kRight);
}

// Keeps a slow frame from overshooting: at a dampening of 5, a frame of 0.02 s closes a tenth of
// the gap, and one of 0.3 s gives 1.5, cut to 1.
float Blend(float frameFactor) {
    return std::clamp(frameFactor, 0.0f, 1.0f);
}

}  // namespace

void RotTest::OnEnable() {
    Init();
}

void RotTest::Init() {
    engine::Transform* camera = GetTransform();
    engine::Transform* orbited = target.Lock();
    if (!orbited) {
        engine::Object* made = GetObject()->GetScene()->CreateObject("Cam Target");
        made->GetTransform()->SetPosition(camera->Position() +
                                          camera->Rotation() * kForward * distance);
        orbited = made->GetTransform();
        target = orbited;
    }
    // Measured again even for a target just created, so the first frame starts from where the
    // camera really is.
    distance = glm::distance(camera->Position(), orbited->Position());
    currentDistance = distance;
    desiredDistance = distance;
    rotation = camera->Rotation();
    currentRotation = rotation;
    desiredRotation = rotation;
    xDeg = UnsignedAngle(kRight, rotation * kRight);
    yDeg = UnsignedAngle(kUp, rotation * kUp);
}

void RotTest::LateUpdate() {
    engine::Transform* orbited = target.Lock();
    if (!orbited) return;
    const float dt = engine::Time::DeltaTime();
    Pinch();
    Turn();
    desiredRotation = PitchYaw(yDeg, xDeg);
    currentRotation = GetTransform()->Rotation();
    // Blending two unit quaternions linearly gives one shorter than unit length, so it is
    // normalized before use as a rotation.
    rotation =
        glm::normalize(glm::lerp(currentRotation, desiredRotation, Blend(dt * zoomDampening)));
    GetTransform()->SetRotation(rotation);
    Pan();
    desiredDistance = std::clamp(desiredDistance, minDistance, maxDistance);
    currentDistance += (desiredDistance - currentDistance) * Blend(dt * zoomDampening);
    // Steps back from the target against the view direction: with no rotation, no offset and a
    // distance of 5, a target at the origin puts the camera at (0, 0, 5).
    position = orbited->Position() - rotation * kForward * currentDistance - targetOffset;
    GetTransform()->SetPosition(position);
}

void RotTest::Pinch() {
    if (engine::Input::TouchCount() != 2) return;
    const engine::Touch first = engine::Input::GetTouch(0);
    const engine::Touch second = engine::Input::GetTouch(1);
    const float previous =
        glm::distance(first.position - first.deltaPosition, second.position - second.deltaPosition);
    const float now = glm::distance(first.position, second.position);
    // Spreading the fingers makes the difference negative and brings the camera closer. From 100
    // to 120 apart, with a 0.02 s frame, zoomRate 10 and distance 5, the change is -0.05. The
    // factor of the distance itself makes steps finer close up.
    desiredDistance += (previous - now) * engine::Time::DeltaTime() * zoomRate * kPinchScale *
                       std::abs(desiredDistance);
}

void RotTest::Turn() {
    if (engine::Input::TouchCount() != 1) return;
    const engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase != engine::TouchPhase::Moved) return;
    // At xSpeed 5 a drag of 100 turns the view by one degree. Yaw is left unlimited; only pitch is
    // clamped.
    xDeg += touch.deltaPosition.x * xSpeed * kTurnScale;
    yDeg -= touch.deltaPosition.y * ySpeed * kTurnScale;
    yDeg = ClampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
}

void RotTest::Pan() {
    if (engine::Input::GetMouseButtonDown(1)) {
        FirstPosition = engine::Input::MousePosition();
        lastOffset = targetOffset;
    }
    if (!engine::Input::GetMouseButton(1)) return;
    SecondPosition = engine::Input::MousePosition();
    delta = SecondPosition - FirstPosition;
    // Worked out from the offset at the press plus the whole drag, not added up frame by frame, so
    // returning the pointer to its start restores the old offset.
    targetOffset =
        lastOffset + rotation * kRight * delta.x * kPanScale + rotation * kUp * delta.y * kPanScale;
}

}  // namespace quillora
