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
//
// A world-space root canvas is a flat rectangle in the scene instead (a play
// button lying on a book's page): its rectangle and placement are its own,
// the cameras draw it with the scene (its object's layer), and pointers
// reach it through its event camera: the ray through the screen point meets
// the element's plane, and the element takes the pointer where that point
// lies inside it and it faces the camera. Screen canvases lie over every
// world-space one.
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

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

    RenderMode GetRenderMode() const { return _renderMode; }
    // Back to the screen, a root canvas is fitted to it again.
    void SetRenderMode(RenderMode mode);
    // The camera pointers are cast through for a world-space canvas; none:
    // the main camera.
    void SetWorldCamera(Camera* camera);
    // What pointers over this canvas's elements are seen through: null for a
    // screen canvas (screen pixels are its own), else its root's world camera
    // or the main camera.
    Camera* EventCamera() const;

    // No canvas above it.
    bool IsRootCanvas() const;
    // The root of its tree: itself when it is one.
    const Canvas* RootCanvas() const;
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
    RenderMode _renderMode = RenderMode::ScreenSpaceOverlay;
    WeakRef<Camera> _worldCamera;
};

}  // namespace engine
