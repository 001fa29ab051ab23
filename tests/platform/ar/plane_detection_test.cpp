/*
 * Checks when simulated plane detection reports a surface, how the plane grows, and what stops or
 * clears it. The fixture subscribes to planesChanged and copies each change into events with its
 * frame number; the tests then run a set number of frames and compare. Times become frames at 60 a
 * second, counted from frame 0, so the first RunFrames(n) ends after frame n - 1.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <string>
#include <vector>

#include "platform/ar/ar_plane.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "tests/support/ar/ar_rig.h"

namespace {

using ar::SimulatedRoom;

// Holds copies taken at the time of the change, since a plane goes on growing and its object is
// destroyed on removal.
struct PlaneEvent {
    std::int64_t frame;
    std::string kind;  // "added", "updated", "removed"
    ar::TrackableId id;
    // Half the plane's size along each axis: 0.6 and 0.4 for a top of 1.2 by 0.8 m.
    glm::vec2 extents;
};

class PlaneDetectionTest : public ::testing::Test {
  protected:
    // Subscribes before any test body runs, so changes are recorded from the first frame on.
    PlaneDetectionTest() {
        _connection = rig.planes->planesChanged.Connect([this](const auto& args) {
            auto record = [this](const char* kind, const std::vector<ar::ARPlane*>& planes) {
                for (auto* plane : planes) {
                    events.push_back(
                        {engine::Time::FrameCount(), kind, plane->trackableId(), plane->Extents()});
                }
            };
            record("added", args.added);
            record("updated", args.updated);
            record("removed", args.removed);
        });
    }

    std::vector<PlaneEvent> Of(const std::string& kind) const {
        std::vector<PlaneEvent> found;
        for (const auto& event : events) {
            if (event.kind == kind) found.push_back(event);
        }
        return found;
    }

    // Standing by the table, first at the wall behind it for 0.3 s, then at the table.
    static ar::DevicePath WallThenTable() {
        const auto& room = SimulatedRoom::Default();
        glm::vec3 eye{0.0f, 1.45f, 1.1f};
        ar::DevicePath path;
        // LookAt steps of zero length jump to their view, so the table is centred right when the
        // hold ends, at 0.3 s * 60 = frame 18, with no swing in between.
        path.LookAt(eye, {0.0f, 1.3f, -2.0f}, 0.0f)
            .Hold(0.3f)
            .LookAt(eye, room.TableCentre(), 0.0f);
        return path;
    }

    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
    std::vector<PlaneEvent> events;

  private:
    // Declared last and so destroyed first: the handler is gone before the events and the rig it
    // uses.
    engine::ScopedConnection _connection;
};

TEST_F(PlaneDetectionTest, TableIsFoundAfterTheDelayAndGrowsToItsTrueSizeWhileInView) {
    ar::SimulatedDevice::SetPath(WallThenTable());
    scene.RunFrames(18 + 90);  // the table is centred from frame 18 (0.3 s)
    EXPECT_TRUE(events.empty());
    // Detection takes 90 frames (1.5 s) of a centred view: 18 + 90 = 108, the frame run here.
    scene.RunFrames(1);

    ASSERT_EQ(Of("added").size(), 1u);
    EXPECT_EQ(events[0].frame, 108);
    ar::ARPlane* table = rig.planes->GetPlane(events[0].id);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->Horizontal());
    EXPECT_NEAR(table->CenterPose().position.y, SimulatedRoom::kTableTopHeight, 1e-5f);
    EXPECT_NEAR(table->Size().x, 0.3f, 1e-4f);  // a first patch around the centre

    scene.RunFrames(4 * 60);
    auto updates = Of("updated");
    ASSERT_GE(updates.size(), 2u);
    EXPECT_EQ(updates[0].frame, 120);  // reported every 0.2 s while in view
    EXPECT_EQ(updates[1].frame, 132);
    EXPECT_LT(updates[0].extents.x, updates.back().extents.x);
    EXPECT_NEAR(table->Extents().x, 0.6f, 1e-5f);
    EXPECT_NEAR(table->Extents().y, 0.4f, 1e-5f);
    EXPECT_EQ(Of("added").size(), 1u) << "the floor around it was never centred";
}

TEST_F(PlaneDetectionTest, SurfacesOutOfViewStopUpdatingAndTrackingLossFreezesEverything) {
    ar::SimulatedDevice::SetPath(WallThenTable());
    scene.RunFrames(121);  // found at frame 108, reported again at 120
    ASSERT_EQ(Of("added").size(), 1u);
    glm::vec3 cameraAtTable = rig.camera->LocalPosition();

    ar::SimulatedDevice::SetTrackingLost(true);
    // The device moves while tracking is lost. The 60 frames would hold five reports, one every 12
    // frames, and none may come; the camera must keep its old place too.
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt({1.0f, 1.6f, 1.0f}, {0.0f, 1.6f, -2.0f}));
    std::size_t before = events.size();
    scene.RunFrames(60);
    EXPECT_EQ(events.size(), before);
    EXPECT_EQ(rig.camera->LocalPosition(), cameraAtTable);

    // Tracking back, looking at the wall above the table: the table is out of view.
    ar::SimulatedDevice::SetTrackingLost(false);
    scene.RunFrames(60);
    EXPECT_EQ(rig.camera->LocalPosition(), glm::vec3(1.0f, 1.6f, 1.0f));
    EXPECT_EQ(Of("updated").size(), 1u) << "only the update at frame 120";
}

TEST_F(PlaneDetectionTest, SessionResetRemovesEveryPlaneAtOnceAndDetectionStartsAnew) {
    scene.RunFrames(91);  // the default device looks at the table from the start
    ASSERT_EQ(Of("added").size(), 1u);
    ar::TrackableId first = Of("added")[0].id;
    // Fetched before the reset, because afterwards the manager has no plane to look up by this id.
    engine::Object* planeObject = rig.planes->GetPlane(first)->GetObject();

    rig.session->Reset();
    // No frame runs between Reset and these checks, so the removal is reported from inside the
    // call.
    ASSERT_EQ(Of("removed").size(), 1u);
    EXPECT_EQ(Of("removed")[0].id, first);
    EXPECT_TRUE(rig.planes->Trackables().empty());
    EXPECT_TRUE(planeObject->IsDestroyed());

    std::int64_t resetFrame = engine::Time::FrameCount();
    scene.RunUntil([&] { return Of("added").size() == 2; }, 200);
    // The first frame after the reset is resetFrame + 1, and the full delay of 90 frames follows,
    // just as the first plane came at frame 90 from a start at frame 0.
    EXPECT_EQ(Of("added")[1].frame, resetFrame + 1 + 90);
    EXPECT_NE(Of("added")[1].id, first);
}

TEST_F(PlaneDetectionTest, DisabledManagerDetectsNothingAndKeepsItsPlanes) {
    rig.planes->SetEnabled(false);
    // Over twice the 90 frames that detection takes, so an empty list is not just a matter of too
    // little time.
    scene.RunFrames(200);
    EXPECT_TRUE(events.empty());
    rig.planes->SetEnabled(true);
    scene.RunFrames(120);
    ASSERT_EQ(Of("added").size(), 1u);
    rig.planes->SetEnabled(false);
    scene.RunFrames(30);
    EXPECT_EQ(rig.planes->Trackables().size(), 1u);
}

}  // namespace
