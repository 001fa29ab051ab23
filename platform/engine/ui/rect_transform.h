#pragma once
// The transform of an interface element: a rectangle placed relative to its
// parent's rectangle.
//
// The anchors (AnchorMin, AnchorMax) are fractions of the parent's rectangle;
// equal anchors pin the element to a point of the parent, different anchors
// stretch it with the parent. SizeDelta is the element's size minus the
// anchors' span; AnchoredPosition is the pivot's offset from the anchor point
// (the anchors' span at the pivot's fraction). OffsetMin and OffsetMax are the
// lower-left and upper-right corners' offsets from their anchors.
//
// The local position follows from these values and the parent's rectangle
// whenever it is read, so a child always sits where its anchors say, however
// the parent changed. A root rectangle (no rectangle parent) is anchored to a
// zero-size parent at the origin: its anchored position is its local position.
// Interface coordinates are screen pixels (origin bottom-left, y up), scaled
// by the root canvas.
#include <array>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/engine/transform.h"
#include "platform/engine/ui/rect.h"

namespace engine {

class Camera;
class Object;

enum class RectAxis { Horizontal, Vertical };

class RectTransform : public Transform {
  public:
    RectTransform() = default;

    // The object's rectangle transform, replacing its plain transform if it has none.
    static RectTransform* Ensure(Object* object);

    glm::vec2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(glm::vec2 anchor);
    glm::vec2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(glm::vec2 anchor);
    glm::vec2 Pivot() const { return _pivot; }
    // The rectangle moves around the anchored position (which stays).
    void SetPivot(glm::vec2 pivot) { _pivot = pivot; }
    glm::vec2 AnchoredPosition() const { return _anchoredPosition; }
    void SetAnchoredPosition(glm::vec2 position) { _anchoredPosition = position; }
    glm::vec2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(glm::vec2 size);

    glm::vec2 OffsetMin() const;
    glm::vec2 OffsetMax() const;
    // Each keeps the other corner where it is.
    void SetOffsetMin(glm::vec2 offset);
    void SetOffsetMax(glm::vec2 offset);

    // Sets the size along one axis, whatever the anchors' span.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    // In this element's own space, relative to its pivot.
    Rect GetRect() const;
    float Width() const { return GetRect().width; }
    float Height() const { return GetRect().height; }

    // Bottom-left, top-left, top-right, bottom-right; in screen pixels for
    // elements of a screen canvas.
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // A screen point in this element's space (relative to its pivot); false
    // when the element is scaled to nothing. With an event camera (an element
    // of a world-space canvas), where the camera's ray through the point meets
    // the element's plane; false when it runs along the plane or meets it
    // behind the camera.
    bool ScreenPointToLocalPoint(glm::vec2 screenPoint, glm::vec2& localPoint,
                                 const Camera* eventCamera = nullptr) const;
    bool ContainsScreenPoint(glm::vec2 screenPoint, const Camera* eventCamera = nullptr) const;

    glm::vec3 LocalPosition() const override;
    // Moves the anchored position so that the pivot lands on `position`.
    void SetLocalPosition(const glm::vec3& position) override;

  protected:
    // A replaced plain transform's position becomes the anchored position.
    void CopyFrom(const Transform& other) override;
    void OnChildrenChanged() override;

  private:
    // A change of this rectangle's size relays out what its own layout controllers place.
    void SizeChanged(glm::vec2 before);
    Rect ParentRect() const;
    glm::vec2 AnchorPoint() const;

    glm::vec2 _anchorMin{0.5f};
    glm::vec2 _anchorMax{0.5f};
    glm::vec2 _pivot{0.5f};
    glm::vec2 _anchoredPosition{0.0f};
    glm::vec2 _sizeDelta{100.0f};
    float _z = 0.0f;
};

}  // namespace engine
