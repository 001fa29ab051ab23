/*
 * Tests points against a flat patch in its local X/Z coordinates and converts between these and
 * the space of its pose; the local point from IntersectPlane is what both containment tests take.
 */
#include "platform/ar/plane_geometry.h"

#include <cmath>
#include <cstddef>
#include <glm/geometric.hpp>

namespace ar {

bool PlaneGeometry::WithinBounds(glm::vec2 local) const {
    return std::abs(local.x) <= extents.x && std::abs(local.y) <= extents.y;
}

bool PlaneGeometry::WithinPolygon(glm::vec2 local) const {
    if (boundary.size() < 3) return false;
    // Convex: inside means on the same side of every edge, whichever way it winds.
    bool anyLeft = false;
    bool anyRight = false;
    for (std::size_t i = 0; i < boundary.size(); ++i) {
        glm::vec2 a = boundary[i];
        glm::vec2 edge = boundary[(i + 1) % boundary.size()] - a;
        glm::vec2 toPoint = local - a;
        // The sign of the cross product tells the side. A point on an edge gives zero, sets
        // neither flag and so counts as inside.
        float side = edge.x * toPoint.y - edge.y * toPoint.x;
        anyLeft |= side > 0.0f;
        anyRight |= side < 0.0f;
    }
    return !(anyLeft && anyRight);
}

glm::vec3 PlaneGeometry::ToWorld(glm::vec2 local) const {
    return pose.position + pose.rotation * glm::vec3(local.x, 0.0f, local.y);
}

std::optional<PlaneIntersection> IntersectPlane(const Ray& ray, const Pose& plane) {
    glm::vec3 normal = plane.Up();
    float approach = glm::dot(ray.direction, normal);
    // Rays from behind have a positive value here; the small margin also drops nearly parallel
    // ones, which would divide by almost zero.
    if (approach >= -1e-6f) return std::nullopt;
    float distance = glm::dot(plane.position - ray.origin, normal) / approach;
    // Negative means the plane lies behind the ray's origin.
    if (distance < 0.0f) return std::nullopt;
    glm::vec3 point = ray.origin + ray.direction * distance;
    glm::vec3 local = glm::inverse(plane.rotation) * (point - plane.position);
    return PlaneIntersection{point, {local.x, local.z}, distance};
}

}  // namespace ar
