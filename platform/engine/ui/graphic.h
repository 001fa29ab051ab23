#pragma once
// An element that is drawn: the base of images, raw images and text labels.
// Its colour is what code and tweens set; the tint is the control state's
// colour (a pressed button, a toggle's check mark hidden by alpha 0), kept
// apart so that setting either never loses the other. The drawn colour is
// their product, with the alpha of the canvas groups above multiplied in. A graphic that is a
// raycast target takes pointers over its rectangle (see EventSystem).
#include <glm/vec2.hpp>

#include "platform/engine/behaviour.h"
#include "platform/engine/color.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
  public:
    RectTransform* GetRectTransform() const;
    // The nearest canvas at or above this object, or null.
    Canvas* GetCanvas() const;

    Color GetColor() const { return _color; }
    void SetColor(Color color) { _color = color; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }

    Color Tint() const { return _tint; }
    void SetTint(Color tint) { _tint = tint; }
    Color DrawnColor() const;

    bool RaycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool target) { _raycastTarget = target; }

    // Takes a pointer at `screenPoint`: a raycast target, active and enabled,
    // on a drawn canvas, containing the point, inside every clipping
    // rectangle above it, and under no canvas group that lets pointers through.
    // On a world-space canvas the point is seen through its event camera, and
    // an element facing away from it takes nothing.
    bool Raycast(glm::vec2 screenPoint) const;

  protected:
    Graphic();

  private:
    Color _color = Color::White();
    Color _tint = Color::White();
    bool _raycastTarget = true;
};

}  // namespace engine
