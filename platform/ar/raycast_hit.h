#pragma once
// What a screen raycast may hit, and what it reports.
#include <cstdint>

#include "platform/ar/pose.h"
#include "platform/ar/trackable_id.h"

namespace ar {

// A mask: a raycast reports one hit per plane and kind it asks for.
enum class RaycastKind : std::uint32_t {
    None = 0,
    PlaneWithinPolygon = 1,  // inside the plane's detected boundary
    PlaneWithinBounds = 2,   // inside the boundary's rectangle (its extents)
    PlaneInfinite = 4,       // anywhere on the plane's surface, extended without end
    PlaneEstimated = 8,      // on a surface the device has estimated, whatever is detected of it
    AllPlanes = 15,
};

constexpr RaycastKind operator|(RaycastKind a, RaycastKind b) {
    return static_cast<RaycastKind>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasKind(RaycastKind mask, RaycastKind kind) {
    return (static_cast<std::uint32_t>(mask) & static_cast<std::uint32_t>(kind)) != 0;
}

struct ARRaycastHit {
    Pose pose;                // scene space; +Y along the surface's normal
    float distance = 0.0f;    // from the camera, in scene units
    TrackableId trackableId;  // the plane hit; none for estimated surfaces
    RaycastKind hitType = RaycastKind::None;
};

}  // namespace ar
