/*
 * Derives an element's rectangle and position from its anchors, pivot, size delta and anchored
 * position, asking the parent's rectangle afresh at each read instead of caching results. GetRect
 * and AnchorPoint do this work, and the corner, hit-test and position methods build on them.
 * Setters that can alter the size compare it before and after, and a real change marks the
 * element's layout for a rebuild.
 */
#include "platform/engine/ui/rect_transform.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/ui/layout_rebuilder.h"

namespace engine {

RectTransform* RectTransform::Ensure(Object* object) {
    return object->AddComponent<RectTransform>();
}

// With a size delta of 100, a pivot of 0.5 and an anchored position of 10, the offsets are -40
// here and 60 in OffsetMax.
glm::vec2 RectTransform::OffsetMin() const {
    return _anchoredPosition - _sizeDelta * _pivot;
}

glm::vec2 RectTransform::OffsetMax() const {
    return _anchoredPosition + _sizeDelta * (glm::vec2(1.0f) - _pivot);
}

void RectTransform::SetAnchorMin(glm::vec2 anchor) {
    // Measured before the anchor moves, as the span between the anchors is part of the size: in a
    // parent 200 wide, moving the minimum from 0.5 to 0 adds 100.
    glm::vec2 before = GetRect().Size();
    _anchorMin = anchor;
    SizeChanged(before);
}

void RectTransform::SetAnchorMax(glm::vec2 anchor) {
    glm::vec2 before = GetRect().Size();
    _anchorMax = anchor;
    SizeChanged(before);
}

void RectTransform::SetSizeDelta(glm::vec2 size) {
    glm::vec2 before = GetRect().Size();
    _sizeDelta = size;
    SizeChanged(before);
}

void RectTransform::SizeChanged(glm::vec2 before) {
    if (GetRect().Size() != before) LayoutRebuilder::MarkLayoutForRebuild(this);
}

void RectTransform::SetOffsetMin(glm::vec2 offset) {
    // Read first, because the new size delta would shift it. From offsets -40 and 60 with a pivot
    // of 0.5, setting -60 gives a size delta of 120 and a position of 0, which leaves the upper
    // offset at 60.
    glm::vec2 max = OffsetMax();
    SetSizeDelta(max - offset);
    _anchoredPosition = offset + _sizeDelta * _pivot;
}

void RectTransform::SetOffsetMax(glm::vec2 offset) {
    glm::vec2 min = OffsetMin();
    SetSizeDelta(offset - min);
    _anchoredPosition = min + _sizeDelta * _pivot;
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    int i = axis == RectAxis::Horizontal ? 0 : 1;
    float parentSize = i == 0 ? ParentRect().width : ParentRect().height;
    glm::vec2 sizeDelta = _sizeDelta;
    // GetRect adds the anchors' span back: for a size of 150 in a parent 200 wide with anchors 0
    // and 1, the delta is -50.
    sizeDelta[i] = size - parentSize * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(sizeDelta);
}

Rect RectTransform::GetRect() const {
    Rect parent = ParentRect();
    glm::vec2 size = parent.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
    // The pivot is the origin, so a width of 100 with a pivot of 0.5 starts at x = -50.
    return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = GetRect();
    glm::mat4 world = LocalToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(world * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height),
            at(r.x + r.width, r.y)};
}

// On false, localPoint is left as it was. Without a camera the point is taken at z = 0 and carried
// back through the inverse of the world matrix.
bool RectTransform::ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint,
                                            const Camera* eventCamera) const {
    const glm::mat4 world = LocalToWorldMatrix();
    glm::vec3 point(screenPoint, 0.0f);
    if (eventCamera) {
        // The cross product of the element's x and y axes is its plane's normal; it vanishes when
        // either axis is scaled to zero, and normalizing it would then divide by zero.
        const glm::vec3 across = glm::cross(glm::vec3(world[0]), glm::vec3(world[1]));
        if (glm::length(across) < 1e-12f) return false;
        const glm::vec3 normal = glm::normalize(across);
        const Ray ray = eventCamera->ScreenPointToRay(screenPoint);
        const float along = glm::dot(ray.direction, normal);
        if (glm::abs(along) < 1e-6f) return false;
        // The fourth matrix column is the pivot's world position, a known point on the plane.
        // Dividing by the slope along the normal gives the distance along the ray.
        const float distance = glm::dot(glm::vec3(world[3]) - ray.origin, normal) / along;
        if (distance < 0.0f) return false;
        point = ray.origin + ray.direction * distance;
    } else if (glm::abs(world[0][0] * world[1][1] - world[1][0] * world[0][1]) < 1e-12f) {
        return false;  // scaled to nothing: the inverse would mean nothing
    }
    glm::vec4 local = glm::inverse(world) * glm::vec4(point, 1.0f);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint, const Camera* eventCamera) const {
    glm::vec2 local;
    return ScreenPointToLocalPoint(screenPoint, local, eventCamera) && GetRect().Contains(local);
}

glm::vec3 RectTransform::LocalPosition() const {
    return glm::vec3(AnchorPoint() + _anchoredPosition, _z);
}

void RectTransform::SetLocalPosition(const glm::vec3& position) {
    _anchoredPosition = glm::vec2(position) - AnchorPoint();
    _z = position.z;
}

void RectTransform::CopyFrom(const Transform& other) {
    Transform::CopyFrom(other);
    glm::vec3 position = other.LocalPosition();
    // Assigned directly, not through SetLocalPosition, so the anchor point is not subtracted: the
    // old position is kept as the offset from the anchors.
    _anchoredPosition = glm::vec2(position);
    _z = position.z;
}

void RectTransform::OnChildrenChanged() {
    LayoutRebuilder::MarkLayoutForRebuild(this);
}

Rect RectTransform::ParentRect() const {
    auto* parent = dynamic_cast<const RectTransform*>(Parent());
    // An empty rectangle lets the formulas run without a rectangle parent: the anchors then
    // contribute nothing.
    return parent ? parent->GetRect() : Rect{};
}

glm::vec2 RectTransform::AnchorPoint() const {
    Rect parent = ParentRect();
    // For a parent spanning -100 to 100, anchors 0 and 1 and a pivot of 0.25, this is -100 + 200 *
    // 0.25 = -50.
    return parent.Min() + parent.Size() * (_anchorMin + (_anchorMax - _anchorMin) * _pivot);
}

}  // namespace engine
