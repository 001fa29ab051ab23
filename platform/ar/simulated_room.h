#pragma once
// The room the simulated device stands in, in device space (metres, +Y up,
// the floor at y = 0): the flat surfaces a detector can find, and the boxes
// that make up what the camera sees. One fixed room, so tests can name true
// heights and the demo always looks at the same table.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/ar/plane_geometry.h"

namespace ar {

enum class SurfaceFinish { Floor, Wall, Wood, Fabric, Painted, Picture };

struct RoomSurface {
    std::string name;
    PlaneGeometry geometry;  // a rectangle: the boundary is its four corners
    bool horizontal = true;
};

struct RoomBox {
    std::string name;
    glm::vec3 centre{0.0f};
    glm::vec3 size{1.0f};
    SurfaceFinish finish = SurfaceFinish::Painted;
    glm::vec3 colour{1.0f};  // tints the finish's picture
    bool furniture = false;  // stands on the floor in a person's way
};

class SimulatedRoom {
  public:
    static const SimulatedRoom& Default();

    static constexpr float kTableTopHeight = 0.75f;
    static constexpr float kRoomHeight = 2.6f;

    const std::vector<RoomSurface>& Surfaces() const { return _surfaces; }
    const std::vector<RoomBox>& Boxes() const { return _boxes; }
    const RoomSurface& Surface(const std::string& name) const;  // the room's own names only
    glm::vec3 TableCentre() const;                              // on the top
    // Whether a person can stand at `floorPoint` (x, z) keeping `clearance`
    // from the walls and from every piece of furniture.
    bool CanStandAt(glm::vec2 floorPoint, float clearance) const;

  private:
    SimulatedRoom();
    void AddBox(RoomBox box);
    void AddFurniture(RoomBox box);
    void AddSurface(std::string name, Pose pose, glm::vec2 extents, bool horizontal);

    std::vector<RoomSurface> _surfaces;
    std::vector<RoomBox> _boxes;
};

}  // namespace ar
