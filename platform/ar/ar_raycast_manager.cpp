/*
 * Casts a ray from a screen point in session space, where both the device pose and the plane
 * geometry live, and collects hits on tracked planes and, if asked, on estimated surfaces. Only
 * then are the hits moved to scene space, measured from the camera and sorted.
 */
#include "platform/ar/ar_raycast_manager.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "platform/ar/ar_plane.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_session_origin.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/object.h"

namespace ar {
namespace {

struct SessionHit {
    Pose pose;
    TrackableId id;
    RaycastKind kind;
};

void AddPlaneHits(const Ray& ray, const ARPlane& plane, RaycastKind mask,
                  std::vector<SessionHit>& out) {
    const PlaneGeometry& geometry = plane.Geometry();
    auto hit = IntersectPlane(ray, geometry.pose);
    if (!hit) return;
    // The hit takes the plane's rotation, not the ray's, so an object placed with this pose lies
    // flat on the plane.
    Pose pose{hit->point, geometry.pose.rotation};
    auto add = [&](RaycastKind kind, bool inside) {
        if (HasKind(mask, kind) && inside) out.push_back({pose, plane.trackableId(), kind});
    };
    // The kinds overlap: a point inside the polygon and the bounds gives three hits at one pose if
    // the mask holds all three kinds.
    add(RaycastKind::PlaneWithinPolygon, geometry.WithinPolygon(hit->local));
    add(RaycastKind::PlaneWithinBounds, geometry.WithinBounds(hit->local));
    add(RaycastKind::PlaneInfinite, true);
}

}  // namespace

bool ARRaycastManager::Raycast(glm::vec2 screenPoint, std::vector<ARRaycastHit>& hits,
                               RaycastKind mask) {
    // Cleared before the checks, so an early false never leaves hits from a previous call.
    hits.clear();
    auto* origin = GetComponent<ARSessionOrigin>();
    auto* planes = GetComponent<ARPlaneManager>();
    ARSession* session = origin ? origin->Session() : nullptr;
    if (!IsActiveAndEnabled() || !session || !planes) return false;

    Pose camera = session->CurrentFrame().devicePose;
    Ray ray = SimulatedDevice::ScreenProjection().ScreenPointToRay(camera, screenPoint);
    std::vector<SessionHit> found;
    for (const ARPlane* plane : planes->Trackables()) AddPlaneHits(ray, *plane, mask, found);
    if (HasKind(mask, RaycastKind::PlaneEstimated)) {
        for (const auto& surface : planes->EstimatedSurfaces()) {
            auto hit = IntersectPlane(ray, surface.pose);
            if (hit && surface.WithinBounds(hit->local)) {
                // No tracked plane stands behind an estimated surface, so the id stays default and
                // must not be used to look one up.
                found.push_back(
                    {{hit->point, surface.pose.rotation}, {}, RaycastKind::PlaneEstimated});
            }
        }
    }

    Pose sceneCamera = origin->SessionToScene(camera);
    for (const auto& hit : found) {
        Pose pose = origin->SessionToScene(hit.pose);
        hits.push_back({pose, glm::length(pose.position - sceneCamera.position), hit.id, hit.kind});
    }
    // Hits of one plane have equal distances; the stable sort keeps them in the order they were
    // added.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const auto& a, const auto& b) { return a.distance < b.distance; });
    return !hits.empty();
}

}  // namespace ar
