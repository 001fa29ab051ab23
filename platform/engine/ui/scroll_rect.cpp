/*
 * Scrolls a content rectangle inside a viewport by changing the content's anchored position. Drag
 * handlers place the content from where the drag began, while LateUpdate moves it between drags by
 * spring or inertia and raises the change event. Both rely on CalculateOffset, which tells how far
 * the content must shift to cover the view again. Bounds are compared in the viewport's own space,
 * and the velocity shared by these steps is measured during a drag and spent after it.
 */
#include "platform/engine/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "platform/engine/object.h"
#include "platform/engine/time.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {
namespace {

// The pull of a content dragged `overStretching` beyond its edge: it grows ever slower.
float RubberDelta(float overStretching, float viewSize) {
    // Guards the division below; a view without size gives no pull.
    if (viewSize <= 0.0f) return 0.0f;
    // The result approaches the view's size without reaching it: 100 beyond the edge of a view of
    // 200 shows as about 43.
    float magnitude =
        (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overStretching < 0.0f ? -magnitude : magnitude;
}

// A critically damped spring from `current` to `target`, reaching it in about `smoothTime`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the output lies past the target on the far side from the start: going from 0 to
    // 10, an output of 10.5 is set to 10. Clearing the velocity keeps the spring from swinging
    // back.
    if ((target - current > 0.0f) == (output > target)) {  // overshot
        output = target;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace

ScrollRect::ScrollRect() {
    RectTransform::Ensure(GetObject());
}

RectTransform* ScrollRect::Viewport() const {
    // Without a viewport of its own, the scroll view's own rectangle serves as the view.
    if (auto* viewport = _viewport.Lock()) return viewport;
    return dynamic_cast<RectTransform*>(GetTransform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    Rect view = Viewport()->GetRect();
    return {view.Min(), view.Max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* content = Content();
    if (!content) return {};
    // Takes content coordinates through world space into the viewport's space, so scale and
    // position of both are accounted for.
    glm::mat4 toView =
        glm::inverse(Viewport()->LocalToWorldMatrix()) * content->LocalToWorldMatrix();
    Rect rect = content->GetRect();
    glm::vec2 a(toView * glm::vec4(rect.x, rect.y, 0.0f, 1.0f));
    glm::vec2 b(toView * glm::vec4(rect.x + rect.width, rect.y + rect.height, 0.0f, 1.0f));
    // Sorted per axis, since a negative scale swaps the corners.
    Bounds bounds{glm::min(a, b), glm::max(a, b)};
    // Content smaller than the view scrolls as if it had the view's size, kept at its pivot's side.
    Bounds view = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        float excess = view.Size()[axis] - bounds.Size()[axis];
        if (excess <= 0.0f) continue;
        float pivot = content->Pivot()[axis];
        // In a view 300 high, content 100 high with a pivot of 1 gets its 200 of excess below,
        // which holds it at the top; a pivot of 0.5 would put 100 on either side.
        bounds.min[axis] -= excess * pivot;
        bounds.max[axis] += excess * (1.0f - pivot);
    }
    return bounds;
}

// The correction to add once the content has moved by delta; zero while it covers the view, on
// axes that do not scroll, and in unrestricted movement.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.0f);
    if (_movementType == MovementType::Unrestricted || !Content()) return offset;
    Bounds view = ViewBounds();
    Bounds content = ContentBounds();
    bool scrolls[2] = {_horizontal, _vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!scrolls[axis]) continue;
        float min = content.min[axis] + delta[axis];
        float max = content.max[axis] + delta[axis];
        // A gap at the lower edge: a content minimum of 20 against a view minimum of 0 gives -20.
        // ContentBounds is at least as large as the view, so a gap at both edges does not arise.
        if (min > view.min[axis]) {
            offset[axis] = view.min[axis] - min;
        } else if (max < view.max[axis]) {
            offset[axis] = view.max[axis] - max;
        }
    }
    return offset;
}

// Axes that do not scroll keep their current value. The caller must have checked that there is
// content.
void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    RectTransform* content = Content();
    glm::vec2 current = content->AnchoredPosition();
    if (!_horizontal) position.x = current.x;
    if (!_vertical) position.y = current.y;
    if (position != current) content->SetAnchoredPosition(position);
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    if (!Content()) return glm::vec2(0.0f);
    Bounds view = ViewBounds();
    Bounds content = ContentBounds();
    glm::vec2 result(0.0f);
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = content.Size()[axis] - view.Size()[axis];
        // Nothing is hidden, so the division has no meaning; the answer is 1 if the content starts
        // below or left of the view, otherwise 0.
        if (std::abs(hidden) < 1e-3f) {
            result[axis] = view.min[axis] > content.min[axis] + 1e-3f ? 1.0f : 0.0f;
        } else {
            // 0 shows the content's lower or left end, 1 its upper or right end. Content of 1000
            // in a view of 300 hides 700; with 350 of it below the view the result is 0.5.
            result[axis] = (view.min[axis] - content.min[axis]) / hidden;
        }
    }
    return result;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    SetNormalizedAxis(position.x, 0);
    SetNormalizedAxis(position.y, 1);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    SetNormalizedAxis(position, 0);
}

void ScrollRect::SetVerticalNormalizedPosition(float position) {
    SetNormalizedAxis(position, 1);
}

// The reverse of NormalizedPosition: with 700 hidden, a value of 0.5 puts the content's minimum
// 350 below the view's. The value is not clamped, and the axis moves even if dragging it is
// switched off.
void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* content = Content();
    if (!content) return;
    Bounds view = ViewBounds();
    Bounds bounds = ContentBounds();
    float hidden = bounds.Size()[axis] - view.Size()[axis];
    float wantedMin = view.min[axis] - value * hidden;
    glm::vec2 anchored = content->AnchoredPosition();
    float moved = wantedMin - bounds.min[axis];
    if (std::abs(moved) < 0.01f) return;
    anchored[axis] += moved;
    content->SetAnchoredPosition(anchored);
    // Otherwise leftover inertia would carry the content away from the place just set.
    _velocity[axis] = 0.0f;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    _velocity = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    RectTransform* content = Content();
    // From the press, so that the content keeps to the finger over the drag threshold too.
    if (!content ||
        !Viewport()->ScreenPointToLocalPoint(data.pressPosition, _pointerStartLocalCursor))
        return;
    // OnDrag works from this pair of start values, not from the previous event, so rounding does
    // not add up over a long drag.
    _contentStartPosition = content->AnchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* content = Content();
    glm::vec2 cursor;
    if (!_dragging || !content || !Viewport()->ScreenPointToLocalPoint(data.position, cursor))
        return;
    glm::vec2 position = _contentStartPosition + (cursor - _pointerStartLocalCursor);
    // CalculateOffset measures from where the content stands now, so it is given the move still to
    // make, not the whole drag.
    glm::vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (_movementType == MovementType::Elastic) {
        glm::vec2 viewSize = ViewBounds().Size();
        for (int axis = 0; axis < 2; ++axis) {
            // The offset has just put the content at the edge; this lets it out again by the
            // damped amount. Dragged 100 too far in a view of 200, the offset is -100 and the
            // content rests about 43 past the edge.
            if (offset[axis] != 0.0f) position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
        }
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    // The velocity is left alone, so that LateUpdate can carry on the movement.
    _dragging = false;
}

void ScrollRect::OnEnable() {
    // The position remembered from before would otherwise count as a move in the first frame,
    // raising the event and distorting the drag velocity.
    _hasPrevious = false;
}

void ScrollRect::OnDisable() {
    _dragging = false;
    _velocity = glm::vec2(0.0f);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = Content();
    if (!content) return;
    float dt = Time::DeltaTime();
    // With no time passed there is nothing to move, and the drag velocity below divides by dt.
    if (dt > 0.0f) {
        glm::vec2 offset = CalculateOffset(glm::vec2(0.0f));
        if (!_dragging && (offset != glm::vec2(0.0f) || _velocity != glm::vec2(0.0f))) {
            glm::vec2 position = content->AnchoredPosition();
            bool scrolls[2] = {_horizontal, _vertical};
            for (int axis = 0; axis < 2; ++axis) {
                if (!scrolls[axis]) {
                    _velocity[axis] = 0.0f;
                } else if (_movementType == MovementType::Elastic && offset[axis] != 0.0f) {
                    // A past-the-edge axis springs back even with inertia off. SmoothDamp updates
                    // the speed in place, and below 1 unit per second it is dropped so that the
                    // motion settles.
                    float speed = _velocity[axis];
                    position[axis] = SmoothDamp(position[axis], position[axis] + offset[axis],
                                                speed, _elasticity, dt);
                    _velocity[axis] = std::abs(speed) < 1.0f ? 0.0f : speed;
                } else if (_inertia) {
                    // The rate is the share of speed kept per second, so the slowdown does not
                    // depend on the frame rate: two steps of half a second multiply to the same as
                    // one full second.
                    _velocity[axis] *= std::pow(_decelerationRate, dt);
                    if (std::abs(_velocity[axis]) < 1.0f) _velocity[axis] = 0.0f;
                    position[axis] += _velocity[axis] * dt;
                } else {
                    _velocity[axis] = 0.0f;
                }
            }
            if (_movementType == MovementType::Clamped) {
                // Measured on the new position, before it is applied, so the content is not set
                // beyond the edge by this step.
                glm::vec2 clamp = CalculateOffset(position - content->AnchoredPosition());
                position += clamp;
                for (int axis = 0; axis < 2; ++axis) {
                    if (clamp[axis] != 0.0f) _velocity[axis] = 0.0f;  // stopped at the edge
                }
            }
            SetContentAnchoredPosition(position);
        }
        if (_dragging && _inertia && _hasPrevious) {
            glm::vec2 dragVelocity = (content->AnchoredPosition() - _previousPosition) / dt;
            // Blended so that one uneven frame does not decide the throw: at dt = 0.02 the newest
            // speed weighs 0.2, and from 0.1 upward it replaces the old one.
            _velocity = glm::mix(_velocity, dragVelocity, std::min(dt * 10.0f, 1.0f));
        }
    }
    glm::vec2 position = content->AnchoredPosition();
    // Comparing with the last frame catches moves made by code as well as by dragging. The new
    // position is stored before the event, so a move made by a handler is reported in the next
    // frame.
    bool moved = _hasPrevious && position != _previousPosition;
    _previousPosition = position;
    _hasPrevious = true;
    if (moved) _onValueChanged.Invoke(NormalizedPosition());
}

}  // namespace engine
