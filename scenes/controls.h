#pragma once
// The building blocks of the screen design: panels and the controls on them,
// laid out on a portrait reference 1080 canvas units wide. Controls are
// centred horizontally and placed by the distance of their top edge from the
// top of their parent, so a taller screen only adds room at the bottom.
#include <functional>
#include <string>

#include "platform/engine/color.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/weak_ref.h"
#include "quillora/ui/ui_button.h"
#include "quillora/ui/ui_view.h"

namespace quillora::scenes {

inline constexpr float kReferenceWidth = 1080.0f;
// The width of titles, fields and buttons.
inline constexpr float kContentWidth = 880.0f;

// The palette.
inline constexpr engine::Color kBrandBlue{0.09f, 0.47f, 0.95f, 1.0f};
inline constexpr engine::Color kFacebookBlue{0.23f, 0.35f, 0.6f, 1.0f};
inline constexpr engine::Color kQuiet{0.55f, 0.55f, 0.55f, 1.0f};
inline constexpr engine::Color kDanger{0.85f, 0.16f, 0.16f, 1.0f};
inline constexpr engine::Color kDark{0.1f, 0.1f, 0.12f, 1.0f};

// Where a control sits: its top edge `top` units below the parent's top, centred.
struct Slot {
    float top;
    float width;
    float height;
};

// The form screens (accounts, the developer's sign-in): a title, a subtitle,
// then rows of fields and buttons of one height.
inline constexpr float kRow = 110.0f;
inline constexpr Slot kTitle{180.0f, kContentWidth, 120.0f};
inline constexpr Slot kSubtitle{310.0f, kContentWidth, 80.0f};

// An object whose rectangle covers its parent's.
engine::Object* Stretched(engine::Object* parent, std::string name);
// An object at `slot` in its parent.
engine::Object* Placed(engine::Object* parent, std::string name, Slot slot);

// A screen: a nested canvas covering the root with a background image, and
// its panel (hidden until shown).
struct PanelSettings {
    engine::Color background = engine::Color::White();
    bool slides = false;  // in from the right and out to the right, else at once
};
UIView* MakePanel(engine::Object* root, std::string name, const PanelSettings& settings);

engine::Text* MakeLabel(engine::Object* parent, std::string name, std::string text, Slot slot,
                        engine::Color color = engine::Color::Black());

// A rounded button's stand-in: an image with a label child "Label". `onClick`
// runs when the button clicks (after its punch).
UIButton* MakeButton(engine::Object* parent, std::string name, std::string label, Slot slot,
                     std::function<void()> onClick, engine::Color background = kBrandBlue);

// A text field: its own image is the background; its children are the text
// ("Text"), the frame ("Frame", the second child, whose colour shows a wrong
// entry) and the placeholder ("Placeholder").
engine::InputField* MakeInputField(engine::Object* parent, std::string name,
                                   std::string placeholder, Slot slot,
                                   engine::ContentType type = engine::ContentType::Standard,
                                   engine::Color background = engine::Color::White());

// A check box ("Box", with the check mark "Checkmark" as the toggle's
// graphic) followed by its label ("Label").
struct LabelledToggle {
    engine::Toggle* toggle;
    engine::Text* label;
};
LabelledToggle MakeToggle(engine::Object* parent, std::string name, std::string label, Slot slot);

}  // namespace quillora::scenes

namespace quillora::scenes {

// A binding of a button to an operation of a component that may be gone by
// the time the button is clicked.
template <typename T>
std::function<void()> Calls(T* target, void (T::*operation)()) {
    return [target = engine::WeakRef(target), operation] {
        if (auto* live = target.Lock()) (live->*operation)();
    };
}

}  // namespace quillora::scenes
