/*
 * Keeps a registry of live canvases and fits the root ones to the screen. Constructors add to the
 * registry and the destructor removes, so it holds no dead pointers. Whether a canvas is a root is
 * worked out from the hierarchy at each call, so reparenting needs no bookkeeping here.
 */
#include "platform/engine/ui/canvas.h"

#include <algorithm>

#include "platform/engine/object.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/screen.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {
namespace {

std::vector<Canvas*>& Canvases() {
    // Never freed: canvases owned by a static scene may outlive any other static.
    static auto* canvases = new std::vector<Canvas*>();
    return *canvases;
}

// The search starts at the parent, so a canvas on the object itself is not found.
Canvas* CanvasAbove(const Object* object) {
    Transform* parent = object->GetTransform()->Parent();
    return parent ? parent->GetObject()->GetComponentInParent<Canvas>() : nullptr;
}

}  // namespace

Canvas::Canvas() {
    // Must come before the fit, which uses the rectangle transform without a null check.
    RectTransform::Ensure(GetObject());
    Canvases().push_back(this);
    if (IsRootCanvas()) FitToScreen();
}

Canvas::Canvas(const Canvas& other)
    : Behaviour(other),
      _sortingOrder(other._sortingOrder),
      _scaleFactor(other._scaleFactor),
      _renderMode(other._renderMode),
      _worldCamera(other._worldCamera) {
    Canvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(Canvases(), this);
}

RectTransform* Canvas::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(GetTransform());
}

void Canvas::SetScaleFactor(float factor) {
    // The floor of 0.001 keeps the division in FitToScreen away from zero.
    _scaleFactor = std::max(factor, 1e-3f);
    if (IsRootCanvas()) FitToScreen();
}

void Canvas::SetRenderMode(RenderMode mode) {
    _renderMode = mode;
    if (IsRootCanvas()) FitToScreen();
}

void Canvas::SetWorldCamera(Camera* camera) {
    _worldCamera = camera;
}

Camera* Canvas::EventCamera() const {
    const Canvas* root = RootCanvas();
    // The root's mode decides, so a nested canvas's own mode and camera have no effect here.
    if (root->_renderMode != RenderMode::WorldSpace) return nullptr;
    // The weak reference yields null when no camera is set or it is gone, and the main camera
    // steps in.
    if (Camera* camera = root->_worldCamera.Lock()) return camera;
    return Camera::Main();
}

bool Canvas::IsRootCanvas() const {
    return CanvasAbove(GetObject()) == nullptr;
}

const Canvas* Canvas::RootCanvas() const {
    const Canvas* root = this;
    while (const Canvas* above = CanvasAbove(root->GetObject())) root = above;
    return root;
}

bool Canvas::IsDrawn() const {
    for (const Canvas* canvas = this; canvas; canvas = CanvasAbove(canvas->GetObject())) {
        if (!canvas->IsActiveAndEnabled()) return false;
    }
    return true;
}

const std::vector<Canvas*>& Canvas::All() {
    return Canvases();
}

void Canvas::FitRootsToScreen() {
    for (Canvas* canvas : Canvases()) {
        if (canvas->IsRootCanvas()) canvas->FitToScreen();
    }
}

void Canvas::FitToScreen() {
    if (_renderMode == RenderMode::WorldSpace) return;
    auto* rect = GetRectTransform();
    glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    rect->SetAnchorMin(glm::vec2(0.5f));
    rect->SetAnchorMax(glm::vec2(0.5f));
    rect->SetPivot(glm::vec2(0.5f));
    // On a 1920 x 1080 screen with factor 2 the rectangle is 960 x 540 units, and the scale of 2
    // below brings it back to full size.
    rect->SetSizeDelta(screen / _scaleFactor);
    rect->SetLocalScale(glm::vec3(_scaleFactor, _scaleFactor, 1.0f));
    // With the pivot at the centre, half the screen size puts the rectangle's lower-left corner at
    // the origin.
    rect->SetLocalPosition(glm::vec3(screen * 0.5f, 0.0f));
}

}  // namespace engine
