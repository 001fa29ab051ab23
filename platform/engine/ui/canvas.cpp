#include "platform/engine/ui/canvas.h"

#include <algorithm>

#include "platform/engine/object.h"
#include "platform/engine/screen.h"
#include "platform/engine/ui/rect_transform.h"

namespace engine {
namespace {

std::vector<Canvas*>& Canvases() {
    // Never freed: canvases owned by a static scene may outlive any other static.
    static auto* canvases = new std::vector<Canvas*>();
    return *canvases;
}

Canvas* CanvasAbove(const Object* object) {
    Transform* parent = object->GetTransform()->Parent();
    return parent ? parent->GetObject()->GetComponentInParent<Canvas>() : nullptr;
}

}  // namespace

Canvas::Canvas() {
    RectTransform::Ensure(GetObject());
    Canvases().push_back(this);
    if (IsRootCanvas()) FitToScreen();
}

Canvas::Canvas(const Canvas& other)
    : Behaviour(other), _sortingOrder(other._sortingOrder), _scaleFactor(other._scaleFactor) {
    Canvases().push_back(this);
}

Canvas::~Canvas() {
    std::erase(Canvases(), this);
}

RectTransform* Canvas::GetRectTransform() const {
    return dynamic_cast<RectTransform*>(GetTransform());
}

void Canvas::SetScaleFactor(float factor) {
    _scaleFactor = std::max(factor, 1e-3f);
    if (IsRootCanvas()) FitToScreen();
}

bool Canvas::IsRootCanvas() const {
    return CanvasAbove(GetObject()) == nullptr;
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
    auto* rect = GetRectTransform();
    glm::vec2 screen(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    rect->SetAnchorMin(glm::vec2(0.5f));
    rect->SetAnchorMax(glm::vec2(0.5f));
    rect->SetPivot(glm::vec2(0.5f));
    rect->SetSizeDelta(screen / _scaleFactor);
    rect->SetLocalScale(glm::vec3(_scaleFactor, _scaleFactor, 1.0f));
    rect->SetLocalPosition(glm::vec3(screen * 0.5f, 0.0f));
}

}  // namespace engine
