/*
 * Resolves a graphic's canvas, drawn colour and pointer hits from the objects above it at the time
 * of the call. Raycast is a chain of tests that ends at the first refusal.
 */
#include "platform/engine/ui/graphic.h"

#include <glm/geometric.hpp>

#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {
namespace {

// An element seen from behind (a page turned over) is not there to be touched.
bool FacesAway(const RectTransform& rect, const Camera& camera, glm::vec2 screenPoint) {
    const glm::mat4 world = rect.LocalToWorldMatrix();
    // Without rotation the two axes are x and y and their cross product is +z, so a ray running
    // towards -z gives a negative dot product and meets the front. Edge-on gives 0 and counts as
    // facing away.
    const glm::vec3 front = glm::cross(glm::vec3(world[0]), glm::vec3(world[1]));
    return glm::dot(camera.ScreenPointToRay(screenPoint).direction, front) >= 0.0f;
}

}  // namespace

Graphic::Graphic() {
    // Raycast relies on this: GetRectTransform gives null for any other kind of transform.
    RectTransform::Ensure(GetObject());
}

RectTransform* Graphic::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(GetTransform());
}

Canvas* Graphic::GetCanvas() const {
    return GetObject()->GetComponentInParent<Canvas>();
}

Color Graphic::DrawnColor() const {
    float groupAlpha = CanvasGroup::AlphaAt(GetObject());
    return {_color.r * _tint.r, _color.g * _tint.g, _color.b * _tint.b,
            _color.a * _tint.a * groupAlpha};
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    if (!_raycastTarget || !IsActiveAndEnabled()) return false;
    Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->IsDrawn()) return false;
    const Camera* eventCamera = canvas->EventCamera();
    // A world-space canvas without an event camera takes no pointers at all.
    if (canvas->RootCanvas()->GetRenderMode() == RenderMode::WorldSpace &&
        (!eventCamera || FacesAway(*GetRectTransform(), *eventCamera, screenPoint))) {
        return false;
    }
    if (!GetRectTransform()->ContainsScreenPoint(screenPoint, eventCamera)) return false;
    if (!CanvasGroup::BlocksRaycastsAt(GetObject())) return false;
    // Starts at the graphic's own object, so a mask beside it clips it too.
    for (Transform* t = GetTransform(); t; t = t->Parent()) {
        for (auto* mask : t->GetObject()->GetComponents<RectMask2D>()) {
            if (mask->IsActiveAndEnabled() &&
                !mask->GetRectTransform()->ContainsScreenPoint(screenPoint, eventCamera)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace engine
