#pragma once
// What the event system knows about one pointer (a finger, or the mouse on a
// desktop platform) while it is tracked, handed to the handlers it calls.
// Positions are screen pixels, origin bottom-left.
#include <glm/vec2.hpp>
#include <optional>

#include "platform/engine/object.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class Graphic;

struct RaycastResult {
    WeakRef<Object> gameObject;
    WeakRef<Graphic> graphic;
    int sortingOrder = 0;  // of the root canvas
    int depth = 0;         // draw position within the root canvas; higher is drawn later
    glm::vec2 screenPosition{0.0f};
    // World-space canvases: how far in front of the event camera the canvas
    // is (none for a screen canvas, which lies over them all).
    std::optional<float> distance;
};

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.0f};       // now
    glm::vec2 delta{0.0f};          // since the last frame
    glm::vec2 pressPosition{0.0f};  // where it went down
    bool dragging = false;
    // The press may still become a click: no drag started since it went down.
    bool eligibleForClick = false;

    // The topmost element under the pointer now, and at the press.
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The object that took the press (its pointer-down or click handler), and
    // the one that takes the drag.
    WeakRef<Object> pointerPress;
    WeakRef<Object> pointerDrag;

    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

}  // namespace engine
