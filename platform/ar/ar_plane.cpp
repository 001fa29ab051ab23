/*
 * Stores what the detector reports and mirrors the plane's pose onto its object.
 */
#include "platform/ar/ar_plane.h"

#include "platform/engine/transform.h"

namespace ar {

Pose ARPlane::CenterPose() const {
    return {GetTransform()->Position(), GetTransform()->Rotation()};
}

void ARPlane::Set(TrackableId id, bool horizontal, const PlaneGeometry& geometry) {
    _id = id;
    _horizontal = horizontal;
    _geometry = geometry;
    ++_revision;
    // Geometry is in session space, hence the local setters; CenterPose reads the resulting scene
    // pose.
    GetTransform()->SetLocalPosition(geometry.pose.position);
    GetTransform()->SetLocalRotation(geometry.pose.rotation);
}

}  // namespace ar
