#pragma once
// Finding the controls of the loaded scene by their stable names, and where a
// tap lands on them, for the headless demo and the tests.
//
//     scenes::EnterText("Login/Email", "ann@example.test");
//     scenes::TapControl("Login/SignIn");
//     ... run frames; the steps play one per frame, in order.
#include <glm/vec2.hpp>
#include <string>
#include <string_view>

#include "platform/engine/object.h"

namespace quillora::scenes {

// The object at `path` below the root canvas (inactive ones included), or null.
engine::Object* FindControl(std::string_view path);

template <typename T>
T* Control(std::string_view path) {
    auto* object = FindControl(path);
    return object ? object->GetComponent<T>() : nullptr;
}

// The screen point at the centre of the control's rectangle; (-1, -1), off
// every screen, when there is no such control.
glm::vec2 TapPoint(std::string_view path);
// The same for a control found otherwise (a grid's cell, which shares its name).
glm::vec2 TapPoint(const engine::Object* control);

// Queues a tap on the control (2 frames of input).
void TapControl(std::string_view path);
// Queues a tap on the text field, the removal of what it holds, `text` typed
// into the keyboard the tap opens, and Done: the field ends up holding `text`.
void EnterText(std::string_view path, const std::string& text);

}  // namespace quillora::scenes
