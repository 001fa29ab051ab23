/*
 * Steers a simulated AR device with held moves and mouse looks, frame by frame, and checks where
 * it comes to rest. Each test builds a scene, a rig and a steering object, places the device
 * through SimulatedDevice's static calls, and runs frames so that the steering takes effect.
 * Results are read from the scene's log, whose last line tells the resting pose, or from the
 * device's sampled pose, which the rig's camera must match.
 */
#include "platform/ar/device_steering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/simulated_room.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "tests/support/ar/ar_rig.h"

namespace {

using Move = ar::DeviceSteering::Move;

// Moves held together for some frames (60 a second), then let go.
struct Phase {
    std::vector<Move> moves;
    int frames;
};

struct SteeringCase {
    std::string name;
    glm::vec3 eye;
    float heading;  // degrees clockwise from -Z, level
    std::vector<Phase> phases;
    std::string rest;  // the last line logged
};

// Heading 0 gives the direction (0, 0, -1) and 90 gives (1, 0, 0). The target has the eye's
// height, which keeps the pitch at 0.
ar::Pose Facing(glm::vec3 eye, float headingDegrees) {
    const float angle = glm::radians(headingDegrees);
    return ar::Pose::LookAt(eye, eye + glm::vec3(std::sin(angle), 0.0f, -std::cos(angle)));
}

// Builds the whole log line, so a case checks the wording and the rounding along with the pose.
// The position is passed as text because the log shows it with two decimals.
std::string Rest(const std::string& at, int heading, int pitch) {
    return "Device: at " + at + " m, heading " + std::to_string(heading) + " degrees, pitch " +
           std::to_string(pitch) + " degrees";
}

TEST(DeviceSteeringTest, HeldMovesGoAtTheirSpeedForTheTimeHeldAndStayInTheRoom) {
    const glm::vec3 eye{0.0f, 1.45f, 1.12f};  // facing the table's long side, 0.92 m away
    // Thirty frames are half a second: a walk covers 0.5 m (1.12 to 0.62), a raise 0.25 m, a turn
    // or tilt 30 degrees. Forward and right together still cover 0.5 m, so each axis gets 0.5 /
    // sqrt(2) = 0.35 m. Blocked cases hold longer than the way is free: 180 frames forward would
    // be 3 m, but z stops at 0.45. The slide at -30 degrees is stopped in z and keeps its x part,
    // 2 m * sin 30 = 1 m, from 0.9 to -0.10.
    const std::vector<SteeringCase> cases = {
        {"forward", eye, 0, {{{Move::Forward}, 30}}, Rest("(0.00, 1.45, 0.62)", 0, 0)},
        {"back", eye, 0, {{{Move::Back}, 30}}, Rest("(0.00, 1.45, 1.62)", 0, 0)},
        {"left", eye, 0, {{{Move::Left}, 30}}, Rest("(-0.50, 1.45, 1.12)", 0, 0)},
        {"right", eye, 0, {{{Move::Right}, 30}}, Rest("(0.50, 1.45, 1.12)", 0, 0)},
        {"up", eye, 0, {{{Move::Up}, 30}}, Rest("(0.00, 1.70, 1.12)", 0, 0)},
        {"down", eye, 0, {{{Move::Down}, 30}}, Rest("(0.00, 1.20, 1.12)", 0, 0)},
        {"turn right", eye, 0, {{{Move::TurnRight}, 30}}, Rest("(0.00, 1.45, 1.12)", 30, 0)},
        {"turn left", eye, 0, {{{Move::TurnLeft}, 30}}, Rest("(0.00, 1.45, 1.12)", -30, 0)},
        {"tilt up", eye, 0, {{{Move::TiltUp}, 30}}, Rest("(0.00, 1.45, 1.12)", 0, 30)},
        {"tilt down", eye, 0, {{{Move::TiltDown}, 30}}, Rest("(0.00, 1.45, 1.12)", 0, -30)},
        {"forward and aside at once, no faster",
         eye,
         0,
         {{{Move::Forward, Move::Right}, 30}},
         Rest("(0.35, 1.45, 0.77)", 0, 0)},
        {"forward after a quarter turn goes where the device faces",
         eye,
         0,
         {{{Move::TurnRight}, 90}, {{Move::Forward}, 30}},
         Rest("(0.50, 1.45, 1.12)", 90, 0)},
        {"tilting stops short of straight down",
         eye,
         0,
         {{{Move::TiltDown}, 120}},
         Rest("(0.00, 1.45, 1.12)", 0, -85)},
        {"the table stops a walk at a person's clearance",
         eye,
         0,
         {{{Move::Forward}, 180}},
         Rest("(0.00, 1.45, 0.45)", 0, 0)},
        {"a walk into the table's side slides along it",
         {0.9f, 1.45f, 1.12f},
         -30,
         {{{Move::Forward}, 120}},
         Rest("(-0.10, 1.45, 0.46)", -30, 0)},
        {"the wall behind stops a walk back",
         eye,
         0,
         {{{Move::Back}, 180}},
         Rest("(0.00, 1.45, 1.74)", 0, 0)},
        {"the ceiling stops a raise",
         eye,
         0,
         {{{Move::Up}, 300}},
         Rest("(0.00, 2.50, 1.12)", 0, 0)},
        {"the floor stops a lowering",
         eye,
         0,
         {{{Move::Down}, 300}},
         Rest("(0.00, 0.10, 1.12)", 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestScene scene;
        testing_support::ArRig rig{scene};
        ar::DeviceSteering steering;
        ar::SimulatedDevice::SetPose(Facing(c.eye, c.heading));
        // Spent before the first hold, so that 30 held frames make 30 full steps.
        scene.RunFrames(1);  // the first frame is no time long
        for (const auto& phase : c.phases) {
            for (Move move : phase.moves) steering.Hold(move, true);
            scene.RunFrames(phase.frames);
            // The frame after the release logs the resting line. A case with two phases rests
            // twice, and the last line is the one compared.
            steering.ReleaseAll();
            scene.RunFrames(1);
        }
        ASSERT_FALSE(scene.Log().Lines().empty());
        EXPECT_EQ(scene.Log().Lines().back(), c.rest);
        // The scene's camera is where the device was steered.
        const ar::Pose pose = ar::SimulatedDevice::Sample().pose;
        // Compared exactly: the camera takes the device's pose over with no smoothing.
        EXPECT_EQ(rig.camera->LocalPosition(), pose.position);
        EXPECT_EQ(rig.camera->LocalRotation(), pose.rotation);
    }
}

// The looks add up to 20 + 5 + 15 = 40 degrees of heading and -10 - 30 = -40 of pitch; unlike held
// moves they do not depend on how long a frame is.
TEST(DeviceSteeringTest, ALookTurnsByItsAnglesAndRestsOnlyOnceTheDragEnds) {
    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
    ar::DeviceSteering steering;
    ar::SimulatedDevice::SetPose(Facing({0.0f, 1.45f, 1.12f}, 0));
    scene.RunFrames(1);
    steering.SetLooking(true);
    steering.Look({20.0f, -10.0f});
    steering.Look({5.0f, 0.0f});  // two motions before a frame add up
    scene.RunFrames(1);
    steering.Look({15.0f, -30.0f});
    scene.RunFrames(30);  // the button still down, the mouse still
    // The one line is the start of the movement, logged with the pose from before the first look.
    // Until SetLooking(false) the drag counts as movement, even when nothing turns.
    EXPECT_EQ(scene.Log().Lines().size(), 1u) << "a paused drag is no rest";
    steering.SetLooking(false);
    scene.RunFrames(1);
    EXPECT_EQ(scene.Log().Lines(),
              (std::vector<std::string>{
                  "Device: moving from (0.00, 1.45, 1.12) m, heading 0 degrees, pitch 0 degrees",
                  Rest("(0.00, 1.45, 1.12)", 40, -40)}));
}

TEST(DeviceSteeringTest, MovesOnlyWhileTheSessionRunsTakingOverFromTheScriptedPath) {
    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
    ar::DeviceSteering steering;
    const ar::DevicePath path = ar::DevicePath::WalkAroundTable(ar::SimulatedRoom::Default());
    ar::SimulatedDevice::SetPath(path);
    // Taken right after SetPath, so that scripted() gives the pose the path has reached by now,
    // whether or not the device still follows it.
    const engine::Ticks start = engine::Time::UnscaledTicks();
    auto scripted = [&] { return path.At(engine::Time::UnscaledTicks() - start).pose; };

    rig.session->SetEnabled(false);
    // Stays held until the session is back on, so the first frame with a session already makes a
    // step.
    steering.Hold(Move::Forward, true);
    scene.RunFrames(240);  // into the walk around the table
    EXPECT_EQ(ar::SimulatedDevice::Sample().pose.position, scripted().position)
        << "without a session the keys do nothing";

    rig.session->SetEnabled(true);
    scene.RunFrames(1);
    const ar::Pose from = scripted();
    // A walk is level: the view direction is flattened and brought back to length 1, or a downward
    // view would make the expected step shorter than 1/60 m.
    const glm::vec3 ahead = glm::normalize(glm::vec3(from.Forward().x, 0.0f, from.Forward().z));
    const glm::vec3 stepped = ar::SimulatedDevice::Sample().pose.position;
    EXPECT_LT(glm::distance(stepped, from.position + ahead / 60.0f), 1e-4f)
        << "one frame's step from where the path had got to";

    steering.Hold(Move::Forward, false);
    scene.RunFrames(60);
    // Letting go does not hand the device back to the path.
    EXPECT_EQ(ar::SimulatedDevice::Sample().pose.position, stepped)
        << "held where it was steered, while the path walks on";
    EXPECT_NE(scripted().position, stepped);
}

}  // namespace
