/*
 * Casts rays from screen points into the simulated room and checks which kinds of hit come back,
 * in what order and where. A test first points the device at a surface and runs frames until its
 * plane is found, which takes 90 frames of a centred view. CastAt then turns a room point into a
 * screen point and casts through it, so expected hits can be given in metres instead of pixels.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <vector>

#include "platform/ar/ar_plane.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/transform.h"
#include "tests/support/ar/ar_rig.h"

namespace {

using ar::RaycastKind;
using ar::SimulatedRoom;

// Looking straight down at the table's middle from 1.2 m above it.
void LookDownOnTable() {
    glm::vec3 table = SimulatedRoom::Default().TableCentre();
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt(table + glm::vec3(0, 1.2f, 0), table));
}

// Keeps order and repeats, so a comparison checks how the hits are ranked as well as which kinds
// there are.
std::vector<RaycastKind> KindsOf(const std::vector<ar::ARRaycastHit>& hits) {
    std::vector<RaycastKind> kinds;
    for (const auto& hit : hits) kinds.push_back(hit.hitType);
    return kinds;
}

struct PointCase {
    std::string name;
    glm::vec2 offset;  // from the table's centre, in x and z, on the top's height
    RaycastKind mask;
    std::vector<RaycastKind> expected;
};

class RaycastTest : public ::testing::Test {
  protected:
    // The returned bool must agree with the list: true just when there are hits. The checks are
    // EXPECT because ASSERT works only in functions that return void.
    std::vector<ar::ARRaycastHit> CastAt(glm::vec2 offset, RaycastKind mask) {
        glm::vec3 point = SimulatedRoom::Default().TableCentre() + glm::vec3(offset.x, 0, offset.y);
        auto screen = rig.ScreenPointOf(point);
        EXPECT_TRUE(screen.has_value());
        std::vector<ar::ARRaycastHit> hits;
        bool hit = rig.raycasts->Raycast(*screen, hits, mask);
        EXPECT_EQ(hit, !hits.empty());
        return hits;
    }

    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
};

TEST_F(RaycastTest, KindsOfAFullyGrownTablePlaneAtPointsOfItsTop) {
    LookDownOnTable();
    scene.RunFrames(90 + 4 * 60);  // found at 1.5 s, grown to the whole top 3 s later
    ASSERT_EQ(rig.planes->Trackables().size(), 1u);
    ar::TrackableId table = rig.planes->Trackables()[0]->trackableId();

    // The boundary's corners are cut: (0.57, 0.37) is in the bounds, not in the polygon.
    const std::vector<PointCase> cases = {
        {"centre",
         {0.0f, 0.0f},
         RaycastKind::AllPlanes,
         {RaycastKind::PlaneWithinPolygon, RaycastKind::PlaneWithinBounds,
          RaycastKind::PlaneInfinite, RaycastKind::PlaneEstimated}},
        {"corner",
         {0.57f, 0.37f},
         RaycastKind::AllPlanes,
         {RaycastKind::PlaneWithinBounds, RaycastKind::PlaneInfinite, RaycastKind::PlaneEstimated}},
        {"corner, polygon only", {0.57f, 0.37f}, RaycastKind::PlaneWithinPolygon, {}},
        {"beside the table", {0.9f, 0.0f}, RaycastKind::AllPlanes, {RaycastKind::PlaneInfinite}},
        {"beside, no infinite planes",
         {0.9f, 0.0f},
         RaycastKind::PlaneWithinPolygon | RaycastKind::PlaneWithinBounds |
             RaycastKind::PlaneEstimated,
         {}},
    };
    // The top ends 0.6 m from its centre in x and 0.4 m in z, so 0.9 lies beyond it and only the
    // infinite plane is left there. The kinds that hit one point are equally far away; they come
    // from the strictest to the loosest, with the estimate last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto hits = CastAt(c.offset, c.mask);
        EXPECT_EQ(KindsOf(hits), c.expected);
        for (const auto& hit : hits) {
            EXPECT_NEAR(hit.pose.position.y, SimulatedRoom::kTableTopHeight, 1e-4f);
            // The camera is 1.2 m above the centre, so the ray to the offset (0.9, 0) is sqrt(0.81
            // + 1.44) = 1.5 m long.
            EXPECT_NEAR(hit.distance, glm::length(glm::vec3(c.offset.x, -1.2f, c.offset.y)), 1e-3f);
            // An estimated hit belongs to no detected plane and carries a default id.
            EXPECT_EQ(hit.trackableId,
                      hit.hitType == RaycastKind::PlaneEstimated ? ar::TrackableId{} : table);
        }
    }
}

TEST_F(RaycastTest, EstimatedSurfaceReachesPastAPlaneThatIsStillGrowing) {
    LookDownOnTable();
    scene.RunFrames(91);  // just found: a 0.3 m patch around the centre
    // The patch reaches 0.15 m from the centre in x, so 0.5 misses both its polygon and its
    // bounds. The real top reaches 0.6 and 0.4 m, so the point still gets an estimated hit.
    auto hits = CastAt({0.5f, 0.3f}, RaycastKind::AllPlanes);
    EXPECT_EQ(KindsOf(hits),
              (std::vector<RaycastKind>{RaycastKind::PlaneInfinite, RaycastKind::PlaneEstimated}));
}

TEST_F(RaycastTest, NearestFirstAcrossPlanesAndNothingWhileDisabled) {
    // A chest top (0.5 m) found first, then the floor under the camera's view.
    glm::vec3 chest = SimulatedRoom::Default().Surface("ChestTop").geometry.pose.position;
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt(chest + glm::vec3(0, 1.0f, 0), chest));
    // Each view lasts 91 frames: the 90 of the delay and the one in which the plane is added.
    scene.RunFrames(91);
    glm::vec3 floor{chest.x - 0.6f, 0.0f, chest.z};
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt(floor + glm::vec3(0, 1.5f, 0), floor));
    scene.RunFrames(91);
    ASSERT_EQ(rig.planes->Trackables().size(), 2u);

    // Straight down onto the floor: the chest's infinite plane lies above it.
    std::vector<ar::ARRaycastHit> hits;
    ASSERT_TRUE(rig.raycasts->Raycast({888.5f, 400.0f}, hits, RaycastKind::PlaneInfinite));
    // From 1.5 m up, the ray meets the chest's plane at height 0.5 after 1 m and the floor after
    // 1.5 m.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].pose.position.y, chest.y, 1e-4f);
    EXPECT_NEAR(hits[1].pose.position.y, 0.0f, 1e-4f);
    EXPECT_LT(hits[0].distance, hits[1].distance);

    rig.raycasts->SetEnabled(false);
    // The list still holds the two earlier hits, so a disabled manager has to clear it and not
    // just return false.
    EXPECT_FALSE(rig.raycasts->Raycast({888.5f, 400.0f}, hits));
    EXPECT_TRUE(hits.empty());
}

TEST_F(RaycastTest, HitsAreInSceneSpaceThroughTheSessionOrigin) {
    LookDownOnTable();
    scene.RunFrames(91);
    glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // The origin moves only after the plane is found. CastAt still takes room coordinates, while
    // hits come back in the scene's: the quarter turn takes a room point (x, y, z) to (z, y, -x),
    // and the shift then adds 10 to x.
    rig.origin->GetTransform()->SetPosition({10.0f, 0.0f, 0.0f});
    rig.origin->GetTransform()->SetRotation(turn);

    auto hits = CastAt({0.1f, 0.05f}, RaycastKind::PlaneWithinPolygon);
    ASSERT_EQ(hits.size(), 1u);
    glm::vec3 inRoom = SimulatedRoom::Default().TableCentre() + glm::vec3(0.1f, 0.0f, 0.05f);
    glm::vec3 expected = glm::vec3(10.0f, 0.0f, 0.0f) + turn * inRoom;
    EXPECT_NEAR(glm::distance(hits[0].pose.position, expected), 0.0f, 1e-4f);
    // The plane's object sits under the origin, so it moved along.
    EXPECT_NEAR(rig.planes->Trackables()[0]->CenterPose().position.x,
                10.0f + (turn * rig.planes->Trackables()[0]->Geometry().pose.position).x, 1e-4f);
}

}  // namespace
