#pragma once
// A screen canvas (1080 x 1920 pixels, scale 1) with an event system, and
// helpers to put elements at screen rectangles.
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/rect_transform.h"
#include "tests/support/test_scene.h"

namespace testing_support {

struct UiFixture {
    TestScene scene;
    engine::Object* root = scene.CreateObject("Canvas");
    engine::Canvas* canvas = root->AddComponent<engine::Canvas>();
    engine::EventSystem* events =
        scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();

    // A child of `parent` (the canvas by default) covering x..x+w, y..y+h of its parent's
    // rectangle, measured from the parent's bottom-left corner.
    engine::Object* Element(std::string name, float x, float y, float w, float h,
                            engine::Object* parent = nullptr) {
        engine::Object* object = (parent ? parent : root)->CreateChild(std::move(name));
        auto* rect = engine::RectTransform::Ensure(object);
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({0.0f, 0.0f});
        rect->SetPivot({0.0f, 0.0f});
        rect->SetAnchoredPosition({x, y});
        rect->SetSizeDelta({w, h});
        return object;
    }
};

}  // namespace testing_support
