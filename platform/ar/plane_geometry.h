#pragma once
// A flat surface patch as planes and surfaces describe it: a pose whose +Y is
// the normal, half sizes along its local X and Z, and a convex boundary in
// its local X/Z plane.
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "platform/ar/camera_projection.h"
#include "platform/ar/pose.h"

namespace ar {

struct PlaneGeometry {
    Pose pose;
    glm::vec2 extents{0.0f};  // half sizes
    std::vector<glm::vec2> boundary;

    glm::vec3 Normal() const { return pose.Up(); }
    bool WithinBounds(glm::vec2 local) const;
    bool WithinPolygon(glm::vec2 local) const;
    glm::vec3 ToWorld(glm::vec2 local) const;
};

struct PlaneIntersection {
    glm::vec3 point;
    glm::vec2 local;  // in the plane's X/Z
    float distance;
};

// Where `ray` meets the plane, seen from its front: a surface seen from
// behind (a table top from below) is not hit.
std::optional<PlaneIntersection> IntersectPlane(const Ray& ray, const Pose& plane);

}  // namespace ar
