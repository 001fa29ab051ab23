/*
 * Turns a path of object names below the root canvas into an object, a screen point or queued
 * input, so that scripted steps can drive the scene. A path is resolved when its step is queued,
 * not when it plays.
 */
#include "scenes/scene_lookup.h"

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/utf8.h"
#include "scenes/main_scene.h"

namespace quillora::scenes {

engine::Object* FindControl(std::string_view path) {
    auto* root = engine::SceneManager::ActiveScene().Find(kRootCanvasName);
    return root ? root->FindChild(path) : nullptr;
}

glm::vec2 TapPoint(std::string_view path) {
    return TapPoint(FindControl(path));
}

glm::vec2 TapPoint(const engine::Object* object) {
    auto* rect = object ? dynamic_cast<engine::RectTransform*>(object->GetTransform()) : nullptr;
    if (!rect) return {-1.0f, -1.0f};
    const auto corners = rect->GetWorldCorners();
    // Corners 0 and 2 are diagonally opposite: (100, 40) and (300, 80) give (200, 60).
    return {(corners[0].x + corners[2].x) / 2.0f, (corners[0].y + corners[2].y) / 2.0f};
}

void TapControl(std::string_view path) {
    engine::InputSimulator::Tap(TapPoint(path));
}

void EnterText(std::string_view path, const std::string& text) {
    TapControl(path);
    if (auto* field = Control<engine::InputField>(path)) {
        // Counts characters, not bytes, and reads the text now: earlier steps on the same field
        // must have played first.
        for (std::size_t i = engine::Utf8Length(field->GetText()); i > 0; --i) {
            engine::InputSimulator::Backspace();
        }
    }
    engine::InputSimulator::TypeText(text);
    engine::InputSimulator::SubmitKeyboard();
}

}  // namespace quillora::scenes
