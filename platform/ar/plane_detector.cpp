/*
 * Turns camera poses into plane reports, one Step per tracked frame. A ray through the screen
 * centre picks the nearest surface, which becomes a plane once it has stayed there long enough; a
 * plane already found collects time in view, and its boundary is recomputed from its seed and that
 * time. All progress lives in the entries of _surfaces, which point at the room's own surfaces, so
 * these must stay in place as long as the detector lives.
 */
#include "platform/ar/plane_detector.h"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "platform/ar/simulated_room.h"
#include "platform/engine/time.h"

namespace ar {
namespace {

// The modes are bits, so Both (3) matches either kind and None (0) matches neither.
bool Wanted(const RoomSurface& surface, PlaneDetectionMode mode) {
    auto bit = surface.horizontal ? PlaneDetectionMode::Horizontal : PlaneDetectionMode::Vertical;
    return (static_cast<std::uint32_t>(mode) & static_cast<std::uint32_t>(bit)) != 0;
}

// A detected boundary is never a clean rectangle: the corners are seen last.
std::vector<glm::vec2> Chamfered(glm::vec2 extents) {
    // The cut is 30 % of the shorter half size, so it stays below both half sizes and the outline
    // stays convex, as WithinPolygon needs. Half sizes of 0.5 and 0.2 give a cut of 0.06.
    float cut = 0.3f * std::min(extents.x, extents.y);
    float x = extents.x;
    float z = extents.y;
    return {{-x + cut, -z}, {x - cut, -z}, {x, -z + cut}, {x, z - cut},
            {x - cut, z},   {-x + cut, z}, {-x, z - cut}, {-x, -z + cut}};
}

}  // namespace

PlaneDetector::PlaneDetector(const SimulatedRoom& room) {
    for (const auto& surface : room.Surfaces()) _surfaces.push_back({&surface, {}, {}});
}

PlaneChanges PlaneDetector::Step(engine::Ticks now, engine::Ticks delta, const Pose& camera,
                                 const CameraProjection& projection,
                                 const DetectorSettings& settings, PlaneDetectionMode mode) {
    PlaneChanges changes;
    Ray centreRay = projection.ScreenPointToRay(camera, 0.5f * glm::vec2(projection.Screen()));
    // Looks at all surfaces, whatever the mode and whether found or not, so a nearer one still
    // hides those behind it.
    auto centred = Centred(centreRay, settings.range);
    engine::Ticks delay = engine::Time::SecondsToTicks(settings.detectionDelay);
    engine::Ticks interval = engine::Time::SecondsToTicks(settings.updateInterval);

    for (auto& tracked : _surfaces) {
        // A plane of a kind no longer wanted keeps its state but is not reported; Reset is what
        // removes it.
        if (!Wanted(*tracked.surface, mode)) continue;
        if (tracked.found) {
            Found& found = *tracked.found;
            if (!InView(found.geometry, camera, projection, settings.range)) continue;
            found.inView += delta;
            // Time in view is added above on every visible frame, so frames between two reports
            // still count towards the growth.
            if (now - found.lastReport < interval) continue;
            found.lastReport = now;
            found.geometry = Grown(*tracked.surface, found, settings);
            changes.updated.push_back({found.id, tracked.surface->horizontal, found.geometry});
            continue;
        }
        bool underCentre = centred && centred->first == &tracked;
        // One frame away from the centre restarts the wait: the delay has to pass without a break.
        if (!underCentre) {
            tracked.centredSince.reset();
            continue;
        }
        if (!tracked.centredSince) tracked.centredSince = now;
        if (now - *tracked.centredSince < delay) continue;
        // No time in view yet, so with a growth duration above zero the first boundary has the
        // initial size. Setting the last report to now puts the first update a full interval
        // later.
        Found found{TrackableId{_nextId++}, centred->second, {}, now, {}};
        found.geometry = Grown(*tracked.surface, found, settings);
        changes.added.push_back({found.id, tracked.surface->horizontal, found.geometry});
        tracked.found = std::move(found);
    }
    return changes;
}

// The id counter runs on, so a surface found again after a reset gets a new id.
PlaneChanges PlaneDetector::Reset() {
    PlaneChanges changes;
    for (auto& tracked : _surfaces) {
        if (tracked.found) changes.removed.push_back(tracked.found->id);
        tracked.found.reset();
        tracked.centredSince.reset();
    }
    return changes;
}

std::vector<PlaneGeometry> PlaneDetector::EstimatedSurfaces() const {
    std::vector<PlaneGeometry> surfaces;
    for (const auto& tracked : _surfaces) {
        if (tracked.found) surfaces.push_back(tracked.surface->geometry);
    }
    return surfaces;
}

std::optional<std::pair<PlaneDetector::Tracked*, glm::vec2>> PlaneDetector::Centred(const Ray& ray,
                                                                                    float range) {
    std::optional<std::pair<Tracked*, glm::vec2>> nearest;
    // Starting at the range makes one comparison serve both as the range limit and as the search
    // for the nearest hit.
    float nearestDistance = range;
    for (auto& tracked : _surfaces) {
        const PlaneGeometry& geometry = tracked.surface->geometry;
        auto hit = IntersectPlane(ray, geometry.pose);
        if (!hit || hit->distance > nearestDistance || !geometry.WithinBounds(hit->local)) continue;
        nearestDistance = hit->distance;
        nearest = std::make_pair(&tracked, hit->local);
    }
    return nearest;
}

bool PlaneDetector::InView(const PlaneGeometry& plane, const Pose& camera,
                           const CameraProjection& projection, float range) {
    // The camera must be on the side the normal points to: 1.4 m above a floor the dot product is
    // -1.4 and passes. Only the plane's centre is then tested against the screen.
    glm::vec3 toPlane = plane.pose.position - camera.position;
    if (glm::length(toPlane) > range || glm::dot(toPlane, plane.Normal()) >= 0.0f) return false;
    auto point = projection.WorldToScreenPoint(camera, plane.pose.position);
    glm::vec2 screen = projection.Screen();
    return point && point->x >= 0.0f && point->y >= 0.0f && point->x <= screen.x &&
           point->y <= screen.y;
}

PlaneGeometry PlaneDetector::Grown(const RoomSurface& surface, const Found& found,
                                   const DetectorSettings& settings) {
    const PlaneGeometry& whole = surface.geometry;
    // Far enough from the seed to reach every corner by the end of the growth.
    glm::vec2 reach = glm::abs(found.seed) + whole.extents;
    float growth =
        settings.growthDuration > 0.0f
            ? std::min(1.0f, engine::Time::TicksToSeconds(found.inView) / settings.growthDuration)
            : 1.0f;
    // With half sizes (0.6, 0.4), seed (0.4, 0), initial size 0.3 and growth 0.5, the reach is
    // (1.0, 0.4) and half is (0.65, 0.35). Clamped to the surface, x runs from -0.25 to 0.6, so
    // the centre moves to 0.175 and the half size is 0.425.
    glm::vec2 half = glm::vec2(0.5f * settings.initialSize) + growth * reach;
    glm::vec2 low = glm::max(found.seed - half, -whole.extents);
    glm::vec2 high = glm::min(found.seed + half, whole.extents);
    glm::vec2 centre = 0.5f * (low + high);
    glm::vec2 extents = 0.5f * (high - low);
    // The pose follows the centre of the clamped rectangle, so local coordinates shift from one
    // report to the next.
    return {{whole.ToWorld(centre), whole.pose.rotation}, extents, Chamfered(extents)};
}

}  // namespace ar
