#pragma once
// Screen raycasts against tracked planes, on the session origin's object
// (next to its plane manager). The ray leaves the device camera as the
// screen shows it, in this frame's tracked pose.
#include <glm/vec2.hpp>
#include <vector>

#include "platform/ar/raycast_hit.h"
#include "platform/engine/behaviour.h"

namespace ar {

class ARRaycastManager : public engine::Behaviour {
  public:
    // Fills `hits` (scene space) with one hit per plane and kind of `mask`
    // that the ray from `screenPoint` (pixels, origin bottom-left) meets,
    // nearest first; kinds of one plane in the mask's order. Returns whether
    // anything was hit; a disabled manager hits nothing.
    bool Raycast(glm::vec2 screenPoint, std::vector<ARRaycastHit>& hits,
                 RaycastKind mask = RaycastKind::AllPlanes);
};

}  // namespace ar
