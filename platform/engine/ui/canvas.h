#pragma once
// A screen canvas: the root of a tree of interface elements drawn over the
// camera view. A root canvas covers the screen: its rectangle is the screen's
// size divided by the scale factor, so its children are laid out in canvas
// units, and its own placement is the engine's (set again every frame). A
// canvas inside another is nested: its rectangle is laid out like any
// element's (a panel that slides is a nested canvas), and it is drawn in its
// place in the root canvas's hierarchy. A disabled canvas draws nothing and
// takes no pointer, nor does anything below it, but its object and behaviours
// stay alive. Root canvases are drawn in ascending sorting
// order (then in the order they were made); within one, later siblings are
// drawn over earlier ones.
#include <vector>

#include "platform/engine/behaviour.h"

namespace engine {

class RectTransform;

class Canvas : public Behaviour {
  public:
    Canvas();
    Canvas(const Canvas& other);
    ~Canvas() override;

    RectTransform* GetRectTransform() const;

    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    // Screen pixels per canvas unit, above zero.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);

    // No canvas above it.
    bool IsRootCanvas() const;
    // Drawn: enabled and active, and so is every canvas above it.
    bool IsDrawn() const;

    // Every live canvas, in the order they were made.
    static const std::vector<Canvas*>& All();
    // Sizes each root canvas to the screen (the input stage does this every frame).
    static void FitRootsToScreen();

  private:
    void FitToScreen();

    int _sortingOrder = 0;
    float _scaleFactor = 1.0f;
};

}  // namespace engine
