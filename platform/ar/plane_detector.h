#pragma once
// Finds the room's surfaces the way a phone does, from what the camera shows:
// a surface is found once it has stayed under the middle of the screen for a
// while; its boundary starts small around that point and grows over the next
// seconds while the surface stays in view; a plane in view is refined and
// reported a few times a second, one out of view is left alone. What has been
// found is also known as an estimated surface over its whole true extent, as
// depth estimates run ahead of the detected boundary.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ar/camera_projection.h"
#include "platform/ar/plane_geometry.h"
#include "platform/ar/trackable_id.h"
#include "platform/engine/clock.h"

namespace ar {

class SimulatedRoom;
struct RoomSurface;

enum class PlaneDetectionMode : std::uint32_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };

struct DetectorSettings {
    float detectionDelay = 1.5f;  // seconds a surface stays under the screen centre
    float growthDuration = 3.0f;  // seconds in view until the boundary covers the surface
    float updateInterval = 0.2f;  // between two reports of a plane in view
    float initialSize = 0.3f;     // metres across, the first boundary
    float range = 6.0f;           // metres; farther surfaces are not seen
};

struct DetectedPlane {
    TrackableId id;
    bool horizontal = true;
    PlaneGeometry geometry;  // device space; the pose at the boundary's centre
};

struct PlaneChanges {
    std::vector<DetectedPlane> added;
    std::vector<DetectedPlane> updated;
    std::vector<TrackableId> removed;

    bool Empty() const { return added.empty() && updated.empty() && removed.empty(); }
};

class PlaneDetector {
  public:
    explicit PlaneDetector(const SimulatedRoom& room);

    // One tracked frame at `now`, `delta` after the last, the device camera at `camera`.
    PlaneChanges Step(engine::Ticks now, engine::Ticks delta, const Pose& camera,
                      const CameraProjection& projection, const DetectorSettings& settings,
                      PlaneDetectionMode mode);
    // Forgets every plane (listed as removed) and all that was seen.
    PlaneChanges Reset();

    // The true extent of every surface found, for estimated hits.
    std::vector<PlaneGeometry> EstimatedSurfaces() const;

  private:
    struct Found {
        TrackableId id;
        glm::vec2 seed;  // where it was first found, in the surface's X/Z
        engine::Ticks inView{};
        engine::Ticks lastReport{};
        PlaneGeometry geometry;
    };
    struct Tracked {
        const RoomSurface* surface;
        std::optional<engine::Ticks> centredSince;
        std::optional<Found> found;
    };

    // The surface under the screen centre and the point hit, nearest first.
    std::optional<std::pair<Tracked*, glm::vec2>> Centred(const Ray& ray, float range);
    static bool InView(const PlaneGeometry& plane, const Pose& camera,
                       const CameraProjection& projection, float range);
    static PlaneGeometry Grown(const RoomSurface& surface, const Found& found,
                               const DetectorSettings& settings);

    std::vector<Tracked> _surfaces;
    std::uint64_t _nextId = 1;
};

}  // namespace ar
