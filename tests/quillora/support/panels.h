#pragma once
// Screen panels as the screen design makes them: a root canvas holding one
// child with a canvas of its own and the panel component, placed at once.
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/ui/ui_view.h"

namespace testing_support {

inline quillora::UIView* MakePanel(engine::Scene& scene, const std::string& name,
                                   bool active = true) {
    engine::Object* root = scene.CreateObject(name + "Canvas");
    root->AddComponent<engine::Canvas>();
    engine::Object* object = root->CreateChild(name);
    object->SetActive(active);
    engine::RectTransform::Ensure(object)->SetSizeDelta({1080.0f, 1920.0f});
    object->AddComponent<engine::Canvas>();
    return object->AddComponent<quillora::UIView>();
}

}  // namespace testing_support
