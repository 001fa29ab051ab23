/*
 * Walks a simulated device through a simulated room and checks when planes are found, when taps
 * place something and which AR parts are on. The fixture wires an ARController to the rig and puts
 * a TrackedPlaneController on the same object, then records both of its signals. A tap counts only
 * after a plane has been found and a later probe has seen it, so the tests count frames to tell
 * these stages apart. The last two tests check the switching of the rig's parts alone.
 */
#include "quillora/ar/tracked_plane_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/ar_plane.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/application.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/time.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "quillora/ar/ar_controller.h"
#include "tests/quillora/ar/wired_ar_controller.h"
#include "tests/support/ar/ar_rig.h"
#include "tests/support/ui_fixture.h"

namespace {

using ar::SimulatedRoom;
using quillora::ARController;
using quillora::TrackedPlaneController;

const glm::vec3 kEye{0.0f, 1.45f, 1.1f};

class TrackedPlaneControllerTest : public ::testing::Test {
  protected:
    TrackedPlaneControllerTest() {
        engine::Object* object = ui.scene.CreateObject("AR Controller");
        controller = quillora::AddWiredARController(object, rig);
        planes = object->AddComponent<TrackedPlaneController>();
        // The frame number is stored instead of a plain count, so that a test can check when a
        // plane was found.
        _connections.push_back(planes->planeAdded.Connect(
            [this] { planeAddedFrames.push_back(engine::Time::FrameCount()); }));
        _connections.push_back(
            planes->raycastClick.Connect([this](ar::Pose pose) { clicks.push_back(pose); }));
    }

    // Switches on the camera and the plane search before tracking starts, since the fixture leaves
    // every wired part off.
    void OpenAR() {
        controller->SetActiveCamera(true);
        controller->SetActivePlaneTracking(true);
        planes->StartTracking();
    }

    // A release at `point` in the next frame but one.
    void TapAt(glm::vec2 point) {
        engine::InputSimulator::Tap(point);
        ui.scene.RunFrames(2);
    }

    // Projects a point of the table top to the screen, with the offset in metres along x and z
    // from the table's centre. The result holds only for the current camera pose, so call it after
    // the device has been turned. A point out of view fails the test but returns zero, so that the
    // test can go on.
    glm::vec2 OnTable(glm::vec2 offset) const {
        auto point = rig.ScreenPointOf(SimulatedRoom::Default().TableCentre() +
                                       glm::vec3(offset.x, 0.0f, offset.y));
        EXPECT_TRUE(point.has_value());
        return point.value_or(glm::vec2(0.0f));
    }

    // Takes the first tracked plane for the table, and gives null as long as no plane has been
    // found.
    engine::Object* TablePlaneObject() const {
        return rig.planes->Trackables().empty() ? nullptr
                                                : rig.planes->Trackables()[0]->GetObject();
    }

    testing_support::UiFixture ui;
    testing_support::ArRig rig{ui.scene};
    ARController* controller;
    TrackedPlaneController* planes;
    std::vector<std::int64_t> planeAddedFrames;
    std::vector<ar::Pose> clicks;

  private:
    // Declared last and so destroyed first: the listeners, which capture this, are disconnected
    // before the vectors they write to are gone.
    std::vector<engine::ScopedConnection> _connections;
};

TEST_F(TrackedPlaneControllerTest, LookingAtTheTableThenTappingItPlacesOnItsTop) {
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    // A button over the screen's middle, where the table shows.
    engine::Object* button = ui.Element("Button", 838, 350, 100, 100);
    button->AddComponent<engine::Image>();
    button->AddComponent<engine::Button>();

    // The device looks at the wall for 0.3 s and then turns to the table at once, which makes the
    // search for the table start late.
    ar::DevicePath path;
    path.LookAt(kEye, {0.0f, 1.3f, -2.0f}, 0.0f)
        .Hold(0.3f)
        .LookAt(kEye, SimulatedRoom::Default().TableCentre(), 0.0f);
    ar::SimulatedDevice::SetPath(path);
    OpenAR();

    // Found at 0.3 s + 1.5 s (frame 108); a tap before the probe saw it does nothing.
    ui.scene.RunFrames(109);
    // At 60 frames a second, 1.8 s is frame 108. The assertion guards the access to the first
    // element.
    ASSERT_FALSE(planeAddedFrames.empty());
    EXPECT_EQ(planeAddedFrames[0], 108);
    TapAt(OnTable({0.3f, 0.1f}));
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(planes->ReadForRaycast());

    // Probes at 1.0 s and 1.5 s saw nothing; the one at 2.0 s (frame 120) does.
    ui.scene.RunUntil([&] { return planes->ReadForRaycast(); }, 30);
    // Probes are 0.5 s apart, which is 30 frames, so the limit of 30 above is enough to reach the
    // next one.
    EXPECT_EQ(engine::Time::FrameCount(), 120);

    // The button spans 100 units from (838, 350), so (888, 400) is its centre. The table lies
    // behind it, yet the button takes the tap.
    TapAt({888.0f, 400.0f});  // over the button
    EXPECT_TRUE(clicks.empty());

    // Looking up at the wall: a tap in the sky of every plane hits nothing.
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt(kEye, {0.0f, 1.8f, -2.0f}));
    TapAt({888.0f, 700.0f});
    EXPECT_TRUE(clicks.empty());
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt(kEye, SimulatedRoom::Default().TableCentre()));
    ui.scene.RunFrames(13);  // the table updates again: still shown
    // None of the three taps so far counted as a placement, so the plane must not have been
    // hidden.
    ASSERT_NE(TablePlaneObject(), nullptr);
    EXPECT_TRUE(TablePlaneObject()->ActiveSelf());

    // Worked out only now, because the projection needs the camera to face the table again.
    glm::vec2 target = OnTable({0.25f, 0.15f});
    TapAt(target);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_NEAR(clicks[0].position.y, SimulatedRoom::kTableTopHeight, 1e-3f);
    // The offset alone is expected here, as the table's centre is at x = 0; its z is not, so the
    // next check adds it.
    EXPECT_NEAR(clicks[0].position.x, 0.25f, 1e-3f);
    EXPECT_NEAR(clicks[0].position.z, SimulatedRoom::Default().TableCentre().z + 0.15f, 1e-3f);

    // From now on planes that update are hidden; StartTracking shows them again.
    ui.scene.RunFrames(13);
    // A placement does not hide the plane by itself; that happens at the plane's next update,
    // hence the 13 frames before this check.
    EXPECT_FALSE(TablePlaneObject()->ActiveSelf());
    planes->StartTracking();
    ui.scene.RunFrames(13);
    EXPECT_TRUE(TablePlaneObject()->ActiveSelf());
    // StartTracking also takes back the readiness, so a new probe has to succeed before a tap
    // counts again.
    EXPECT_FALSE(planes->ReadForRaycast());
}

TEST_F(TrackedPlaneControllerTest, StopRaycastingLeavesARunningProbeToFinish) {
    OpenAR();
    ui.scene.RunFrames(10);
    // Called before the probe has seen anything. The probe still runs on and makes the controller
    // ready at 1.5 s, which is frame 90.
    planes->StopRaycasting();
    ui.scene.RunUntil([&] { return planes->ReadForRaycast(); }, 100);
    EXPECT_EQ(engine::Time::FrameCount(), 90);  // the table was centred from the start
}

// The counts are the resets made during one call, not running totals: the first during
// SetActivePlaneTracking(true), the second during DisableAll.
struct PlatformCase {
    engine::RuntimePlatform platform;
    int resetsWhenTracking;
    int resetsWhenDisabling;
};

TEST_F(TrackedPlaneControllerTest, OnlyIOSResetsTheSessionAndDisableAllTurnsEverythingOff) {
    const std::vector<PlatformCase> cases = {
        {engine::RuntimePlatform::Android, 0, 0},
        {engine::RuntimePlatform::IPhonePlayer, 1, 2},
        {engine::RuntimePlatform::Other, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.platform));
        engine::Application::SetPlatform(c.platform);
        // Set to something other than 60, so that the check below proves that DisableAll sets the
        // rate.
        engine::Application::SetTargetFrameRate(30);
        int before = rig.session->ResetCount();
        controller->SetActivePlaneTracking(true);
        EXPECT_EQ(rig.session->ResetCount() - before, c.resetsWhenTracking);
        controller->SetActiveCamera(true);
        // Read again so that a reset made by SetActiveCamera would not be counted for DisableAll.
        // The rig is shared by all cases, so its total keeps growing.
        before = rig.session->ResetCount();
        controller->DisableAll();
        EXPECT_EQ(rig.session->ResetCount() - before, c.resetsWhenDisabling);
        EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
        for (engine::Behaviour* part : std::vector<engine::Behaviour*>{
                 rig.session, rig.input, rig.origin, rig.poseDriver, rig.cameraManager,
                 rig.background, rig.raycasts, rig.planes}) {
            EXPECT_FALSE(part->Enabled());
        }
    }
}

TEST_F(TrackedPlaneControllerTest, CameraSwitchUsesTheSelectedPoseDriverOnly) {
    // Switched off by hand, so that finding it enabled later can only be the work of
    // SetActiveCamera.
    rig.trackedPoseDriver->SetEnabled(false);
    controller->SetUsePosDriver(false);
    controller->SetActiveCamera(true);
    EXPECT_TRUE(rig.trackedPoseDriver->Enabled());
    EXPECT_FALSE(rig.poseDriver->Enabled());
    EXPECT_TRUE(rig.session->Enabled() && rig.cameraManager->Enabled() &&
                rig.background->Enabled());
    // The camera switch leaves the plane search alone; SetActivePlaneTracking is the call for
    // that.
    EXPECT_FALSE(rig.planes->Enabled());
}

}  // namespace
