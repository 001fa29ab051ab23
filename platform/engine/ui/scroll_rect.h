#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging.
// The content follows the pointer while dragged; on release it keeps the
// drag's velocity and slows down (inertia: the velocity shrinks to the
// deceleration rate each second of frame time, and stops below 1 unit/s).
// Beyond the content's edges it is held (Clamped), pulled back by a spring
// (Elastic), or left free (Unrestricted). OnValueChanged reports the
// normalised position in every LateUpdate in which the content moved.
//
// Normalised position per axis: 0 when the content's lower (left) edge meets
// the viewport's lower (left) edge, 1 at the other end; so (0, 0) is the
// bottom-left end of the scroll range, and a vertical list shows its top at 1.
// Content smaller than the viewport counts as the viewport's size, kept at
// its pivot's side. The content is expected to be a direct child of the
// viewport, unscaled and unrotated relative to it.
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/event_handlers.h"
#include "platform/engine/ui/rect.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    ScrollRect();

    RectTransform* Content() const { return _content.Lock(); }
    void SetContent(RectTransform* content) { _content = content; }
    // Defaults to the scroll view's own rectangle.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport) { _viewport = viewport; }

    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool scrolls) { _horizontal = scrolls; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool scrolls) { _vertical = scrolls; }
    MovementType GetMovementType() const { return _movementType; }
    void SetMovementType(MovementType type) { _movementType = type; }
    // Seconds the elastic spring takes to pull the content back.
    float Elasticity() const { return _elasticity; }
    void SetElasticity(float seconds) { _elasticity = seconds; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool inertia) { _inertia = inertia; }
    // The share of the velocity left after one second.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float rate) { _decelerationRate = rate; }

    // Content units per second.
    glm::vec2 Velocity() const { return _velocity; }
    void SetVelocity(glm::vec2 velocity) { _velocity = velocity; }
    void StopMovement() { _velocity = glm::vec2(0.0f); }
    bool IsDragging() const { return _dragging; }

    glm::vec2 NormalizedPosition() const;
    // Moves the content there at once (the value change is reported at LateUpdate).
    void SetNormalizedPosition(glm::vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float position);
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetVerticalNormalizedPosition(float position);

    Event<glm::vec2>& OnValueChanged() { return _onValueChanged; }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

  private:
    struct Bounds {
        glm::vec2 min{0.0f};
        glm::vec2 max{0.0f};
        glm::vec2 Size() const { return max - min; }
    };
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content must move to be back inside the view after moving by `delta`.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    void SetContentAnchoredPosition(glm::vec2 position);
    void SetNormalizedAxis(float value, int axis);

    WeakRef<RectTransform> _content;
    WeakRef<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;

    glm::vec2 _velocity{0.0f};
    bool _dragging = false;
    glm::vec2 _pointerStartLocalCursor{0.0f};
    glm::vec2 _contentStartPosition{0.0f};
    glm::vec2 _previousPosition{0.0f};
    bool _hasPrevious = false;
    Event<glm::vec2> _onValueChanged;
};

}  // namespace engine
