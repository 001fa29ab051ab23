#pragma once
// A tracked plane, on an object of its own under the session origin's
// trackables. The object's transform is the plane's centre pose; the object
// also carries the plane's visualisation, so deactivating it hides the plane
// (it is still tracked and still hit by raycasts).
#include <glm/vec2.hpp>
#include <vector>

#include "platform/ar/plane_geometry.h"
#include "platform/ar/trackable_id.h"
#include "platform/engine/component.h"

namespace ar {

class ARPlane : public engine::Component {
  public:
    ARPlane() = default;

    TrackableId trackableId() const { return _id; }
    bool Horizontal() const { return _horizontal; }
    // Session space.
    const PlaneGeometry& Geometry() const { return _geometry; }
    glm::vec2 Extents() const { return _geometry.extents; }  // half sizes
    glm::vec2 Size() const { return 2.0f * _geometry.extents; }
    // In the plane's X/Z, around its centre.
    const std::vector<glm::vec2>& Boundary() const { return _geometry.boundary; }
    // Scene space.
    Pose CenterPose() const;
    // Counts the changes of the boundary, so a visualisation knows when to rebuild.
    int Revision() const { return _revision; }

  private:
    friend class ARPlaneManager;
    void Set(TrackableId id, bool horizontal, const PlaneGeometry& geometry);

    TrackableId _id;
    bool _horizontal = true;
    PlaneGeometry _geometry;
    int _revision = 0;
};

}  // namespace ar
