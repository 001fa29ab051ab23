/*
 * Checks which component moves the rig's camera along with the simulated device, and what holds
 * the camera still. Each test switches the rig's drivers, session or input, or scripts a path,
 * then runs frames and compares the camera's local pose exactly. A camera that nothing drives
 * keeps the pose it had, which the unmoved cases rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/transform.h"
#include "tests/support/ar/ar_rig.h"

namespace {

enum class Driver { AR, Tracked, None };

struct DriverCase {
    std::string name;
    Driver driver;
    bool sessionOn;
    bool inputOn;
    bool trackingLost;
    // Holds for position and rotation alike. In a case that expects false, both must differ from
    // the device's pose.
    bool moves;
};

TEST(PoseDriverTest, CameraFollowsTheDeviceOnlyThroughAnEnabledDriverWhileTracking) {
    const std::vector<DriverCase> cases = {
        {"AR driver", Driver::AR, true, true, false, true},
        {"AR driver, session off", Driver::AR, false, true, false, false},
        {"AR driver, tracking lost", Driver::AR, true, true, true, false},
        {"tracked driver", Driver::Tracked, true, true, false, true},
        {"tracked driver without device input", Driver::Tracked, true, false, false, false},
        {"tracked driver, tracking lost", Driver::Tracked, true, true, true, false},
        {"no driver enabled", Driver::None, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TestScene scene;
        testing_support::ArRig rig{scene};
        rig.poseDriver->SetEnabled(c.driver == Driver::AR);
        rig.trackedPoseDriver->SetEnabled(c.driver == Driver::Tracked);
        rig.session->SetEnabled(c.sessionOn);
        rig.input->SetEnabled(c.inputOn);
        // Set before the first frame, so in the lost cases the camera has never received a pose.
        ar::SimulatedDevice::SetTrackingLost(c.trackingLost);
        ar::Pose pose = ar::Pose::LookAt({0.5f, 1.4f, 1.0f}, {0.0f, 0.75f, -0.2f});
        ar::SimulatedDevice::SetPose(pose);
        scene.RunFrames(2);
        EXPECT_EQ(rig.camera->LocalPosition() == pose.position, c.moves);
        EXPECT_EQ(rig.camera->LocalRotation() == pose.rotation, c.moves);
    }
}

TEST(PoseDriverTest, TrackedDriverTakesOnlyWhatItsTrackingTypeSays) {
    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
    // Left on, this driver would write the position as well and hide what the tracked driver
    // leaves alone.
    rig.poseDriver->SetEnabled(false);
    rig.trackedPoseDriver->SetTrackingType(ar::TrackedPoseDriver::TrackingType::RotationOnly);
    ar::Pose pose = ar::Pose::LookAt({0.5f, 1.4f, 1.0f}, {0.0f, 0.75f, -0.2f});
    ar::SimulatedDevice::SetPose(pose);
    scene.RunFrames(1);
    EXPECT_EQ(rig.camera->LocalPosition(), glm::vec3(0.0f));
    EXPECT_EQ(rig.camera->LocalRotation(), pose.rotation);
}

TEST(PoseDriverTest, ScriptedPathLosesTrackingForItsStepAndComesBack) {
    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
    int frames = 0;
    auto connection = rig.cameraManager->frameReceived.Connect([&](const auto&) { ++frames; });
    ar::DevicePath path;
    path.LookAt({0, 1.5f, 1}, {0, 1, 0}, 0.0f)
        .Hold(0.5f)
        .LoseTracking(0.5f)
        .LookAt({1, 1.5f, 1}, {0, 1, 0}, 0.5f);
    ar::SimulatedDevice::SetPath(path);
    scene.RunFrames(60);  // 30 frames tracked, 30 lost
    // frameReceived is silent while tracking is lost: frames 0 to 29 count, 30 to 59 do not, and
    // the camera keeps its last tracked position.
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(rig.camera->LocalPosition(), glm::vec3(0, 1.5f, 1));
    scene.RunFrames(60);
    // 30 + 60: the last move takes 30 frames, and the device stays tracked at the path's end.
    EXPECT_EQ(frames, 90);
    EXPECT_EQ(rig.camera->LocalPosition(), glm::vec3(1, 1.5f, 1));
}

}  // namespace
