/*
 * Describes one fixed room twice: as flat surfaces with a pose and an outline, and as solid boxes
 * for drawing and for finding where a person can stand. The constructor fills both lists from the
 * same constants, so a surface and the face of its box coincide. Boxes added as furniture block
 * standing, while the others are only drawn. Nothing changes after construction, since Default()
 * hands out a const reference.
 */
#include "platform/ar/simulated_room.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

namespace ar {
namespace {

// Half sizes, because the room is centred on the origin: x runs from -2.5 to 2.5 and z from -2 to
// 2.
constexpr float kHalfWidth = 2.5f;  // x
constexpr float kHalfDepth = 2.0f;  // z
// The middle of the upper face, not of the box; the box centre lies half the thickness lower, at
// 0.73.
constexpr glm::vec3 kTableTop{0.0f, SimulatedRoom::kTableTopHeight, -0.2f};
constexpr glm::vec3 kTableSize{1.2f, 0.04f, 0.8f};
// The middle of the box, unlike kTableTop. A height of 0.25 is half of the chest's 0.5, so it
// stands on the floor.
constexpr glm::vec3 kChest{1.7f, 0.25f, -1.5f};
constexpr glm::vec3 kChestSize{0.7f, 0.5f, 0.45f};

// Turns +Y, a surface's own normal, onto `normal` by the shortest arc. For the back and front
// walls local x stays along the room's x axis; for the side walls local x becomes vertical and
// local z keeps its axis. This is why the side walls give their extents as height first, then
// depth.
glm::quat Facing(glm::vec3 normal) {
    return glm::quat(glm::vec3(0.0f, 1.0f, 0.0f), normal);
}

}  // namespace

const SimulatedRoom& SimulatedRoom::Default() {
    static const SimulatedRoom room;
    return room;
}

SimulatedRoom::SimulatedRoom() {
    float wallY = 0.5f * kRoomHeight;
    AddSurface("Floor", {}, {kHalfWidth, kHalfDepth}, true);
    AddSurface("TableTop", Pose{kTableTop}, {0.5f * kTableSize.x, 0.5f * kTableSize.z}, true);
    AddSurface("ChestTop", Pose{kChest + glm::vec3(0.0f, 0.5f * kChestSize.y, 0.0f)},
               {0.5f * kChestSize.x, 0.5f * kChestSize.z}, true);
    AddSurface("BackWall", {{0.0f, wallY, -kHalfDepth}, Facing({0, 0, 1})}, {kHalfWidth, wallY},
               false);
    AddSurface("FrontWall", {{0.0f, wallY, kHalfDepth}, Facing({0, 0, -1})}, {kHalfWidth, wallY},
               false);
    AddSurface("LeftWall", {{-kHalfWidth, wallY, 0.0f}, Facing({1, 0, 0})}, {wallY, kHalfDepth},
               false);
    AddSurface("RightWall", {{kHalfWidth, wallY, 0.0f}, Facing({-1, 0, 0})}, {wallY, kHalfDepth},
               false);

    // What the camera sees; the walls and floor are boxes too so one drawing path serves all.
    AddFurniture({"TableTop",
                  kTableTop - glm::vec3(0.0f, 0.5f * kTableSize.y, 0.0f),
                  kTableSize,
                  SurfaceFinish::Wood,
                  {1.0f, 1.0f, 1.0f}});
    // The legs fill the gap from the floor to the underside of the top: 0.75 - 0.04 = 0.71,
    // centred at 0.355.
    float legHeight = kTableTop.y - kTableSize.y;
    for (int i = 0; i < 4; ++i) {
        // The low bit of i picks the side in x and the high bit the side in z, so 0 to 3 visit the
        // four corners. The leg centres are 0.06 in from the edge, at 0.54 and 0.34 from the
        // table's middle.
        float x = (i % 2 ? 1.0f : -1.0f) * (0.5f * kTableSize.x - 0.06f);
        float z = (i / 2 ? 1.0f : -1.0f) * (0.5f * kTableSize.z - 0.06f);
        AddFurniture({"TableLeg",
                      {kTableTop.x + x, 0.5f * legHeight, kTableTop.z + z},
                      {0.05f, legHeight, 0.05f},
                      SurfaceFinish::Wood,
                      {0.8f, 0.8f, 0.8f}});
    }
    // Not furniture, so a person can stand on it. Its underside is at 0 and its top 6 mm above the
    // floor, which keeps the two upper faces from coinciding.
    AddBox({"Rug",
            {kTableTop.x, 0.003f, kTableTop.z},
            {2.2f, 0.006f, 1.6f},
            SurfaceFinish::Fabric,
            {0.55f, 0.2f, 0.18f}});
    AddFurniture({"Chest", kChest, kChestSize, SurfaceFinish::Painted, {0.25f, 0.42f, 0.5f}});
    AddFurniture({"Armchair",
                  {-1.75f, 0.22f, -1.1f},
                  {0.85f, 0.44f, 0.8f},
                  SurfaceFinish::Fabric,
                  {0.42f, 0.5f, 0.33f}});
    AddFurniture({"ArmchairBack",
                  {-1.75f, 0.65f, -1.45f},
                  {0.85f, 0.5f, 0.12f},
                  SurfaceFinish::Fabric,
                  {0.42f, 0.5f, 0.33f}});
    AddFurniture({"Pot",
                  {1.95f, 0.2f, 1.3f},
                  {0.35f, 0.4f, 0.35f},
                  SurfaceFinish::Painted,
                  {0.72f, 0.4f, 0.25f}});
    // Starts at 0.75 - 0.35 = 0.4, exactly the top of the pot. Being wider than the pot, it sets
    // how close a person can come here.
    AddFurniture({"Plant",
                  {1.95f, 0.75f, 1.3f},
                  {0.5f, 0.7f, 0.5f},
                  SurfaceFinish::Fabric,
                  {0.25f, 0.5f, 0.22f}});
    // Half its depth off the wall, so the back touches the wall's face and the front stands 3 cm
    // into the room.
    AddBox({"Picture",
            {0.0f, 1.6f, -kHalfDepth + 0.015f},
            {1.1f, 0.7f, 0.03f},
            SurfaceFinish::Picture,
            {1.0f, 1.0f, 1.0f}});

    // The shell last: the furniture in front of it is drawn first, so the depth test spares
    // the shell's hidden parts (boxes draw in this order).
    float wall = 0.05f;
    // Each shell box is moved outwards by half its thickness, so its inner face lies on the room's
    // boundary: this one fills -0.05 to 0, with its top at the floor's surface.
    AddBox({"Floor",
            {0.0f, -0.5f * wall, 0.0f},
            {2 * kHalfWidth, wall, 2 * kHalfDepth},
            SurfaceFinish::Floor,
            {1.0f, 1.0f, 1.0f}});
    AddBox({"BackWall",
            {0.0f, wallY, -kHalfDepth - 0.5f * wall},
            {2 * kHalfWidth, kRoomHeight, wall},
            SurfaceFinish::Wall,
            {0.93f, 0.9f, 0.84f}});
    AddBox({"FrontWall",
            {0.0f, wallY, kHalfDepth + 0.5f * wall},
            {2 * kHalfWidth, kRoomHeight, wall},
            SurfaceFinish::Wall,
            {0.93f, 0.9f, 0.84f}});
    AddBox({"LeftWall",
            {-kHalfWidth - 0.5f * wall, wallY, 0.0f},
            {wall, kRoomHeight, 2 * kHalfDepth},
            SurfaceFinish::Wall,
            {0.86f, 0.89f, 0.9f}});
    AddBox({"RightWall",
            {kHalfWidth + 0.5f * wall, wallY, 0.0f},
            {wall, kRoomHeight, 2 * kHalfDepth},
            SurfaceFinish::Wall,
            {0.86f, 0.89f, 0.9f}});
    // Has no matching surface, so the ceiling is drawn but is not in Surfaces().
    AddBox({"Ceiling",
            {0.0f, kRoomHeight + 0.5f * wall, 0.0f},
            {2 * kHalfWidth, wall, 2 * kHalfDepth},
            SurfaceFinish::Painted,
            {0.97f, 0.97f, 0.96f}});
}

void SimulatedRoom::AddBox(RoomBox box) {
    _boxes.push_back(std::move(box));
}

void SimulatedRoom::AddFurniture(RoomBox box) {
    box.furniture = true;
    AddBox(std::move(box));
}

// The extents are half sizes, and the corners go round the rectangle in order: {0.6, 0.4} gives an
// outline of 1.2 by 0.8 starting at (-0.6, -0.4).
void SimulatedRoom::AddSurface(std::string name, Pose pose, glm::vec2 extents, bool horizontal) {
    PlaneGeometry geometry{pose,
                           extents,
                           {{-extents.x, -extents.y},
                            {extents.x, -extents.y},
                            {extents.x, extents.y},
                            {-extents.x, extents.y}}};
    _surfaces.push_back({std::move(name), std::move(geometry), horizontal});
}

// Looks among the surfaces, not the boxes: "ChestTop" is found, while "Chest" throws. The
// reference stays good because the list no longer changes after construction.
const RoomSurface& SimulatedRoom::Surface(const std::string& name) const {
    for (const auto& surface : _surfaces) {
        if (surface.name == name) return surface;
    }
    throw std::invalid_argument("no surface named " + name);
}

glm::vec3 SimulatedRoom::TableCentre() const {
    return kTableTop;
}

bool SimulatedRoom::CanStandAt(glm::vec2 floorPoint, float clearance) const {
    // The y of floorPoint is the room's z. A clearance of 0.3 leaves x within 2.2 and z within 1.7
    // of the middle.
    if (std::abs(floorPoint.x) > kHalfWidth - clearance ||
        std::abs(floorPoint.y) > kHalfDepth - clearance) {
        return false;
    }
    for (const auto& box : _boxes) {
        if (!box.furniture) continue;
        // Each footprint grows by the clearance on all sides, whatever the box's height. With 0.3
        // the table top reaches 0.9 by 0.7 from its centre at z = -0.2, so (0, 0.4) is blocked and
        // (0, 0.6) is free.
        const glm::vec2 reach = 0.5f * glm::vec2(box.size.x, box.size.z) + clearance;
        const glm::vec2 offset = floorPoint - glm::vec2(box.centre.x, box.centre.z);
        if (std::abs(offset.x) < reach.x && std::abs(offset.y) < reach.y) return false;
    }
    return true;
}

}  // namespace ar
