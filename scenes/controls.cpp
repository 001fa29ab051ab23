/*
 * Builds the panels and controls that the screens are assembled from. Stretched and Placed create
 * an object with its rectangle, and the Make functions add images, texts and behaviour on top of
 * them. A control's own image receives the pointer, while its labels, frames and marks have
 * raycasts turned off so that taps reach the control. Rounded shapes come from two generated
 * sprites that are tinted per control, and type sizes are worked out from the slot's height.
 */
#include "scenes/controls.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"

namespace quillora::scenes {
namespace {

constexpr engine::Color kFrameColor{0.0f, 0.0f, 0.0f, 0.3f};
constexpr engine::Color kPlaceholderColor{0.0f, 0.0f, 0.0f, 0.4f};
// Keeps a field's text and placeholder off its left and right edges. Half of it insets the check
// mark on each side of its box, which leaves a mark of 72 - 2 * 15 = 42 units.
constexpr float kFieldPadding = 30.0f;
constexpr float kBoxSize = 72.0f;

// Type sizes follow the control's height, so a slot of the layout is all a
// control needs; titles (the tallest labels) are bold.
constexpr float kLabelType = 0.42f;
constexpr float kControlType = 0.36f;
constexpr float kTitleHeight = 120.0f;

// Rounded corners: a white rounded square, filled or as a frame, sliced so
// that any control keeps the same corner radius.
constexpr int kSpriteSize = 64;
// In sprite pixels. It has to stay below half of kSpriteSize, or the straight part between the
// corners disappears.
constexpr float kCornerRadius = 24.0f;
constexpr float kFrameWidth = 3.0f;

// Leaves every colour byte at 255 and writes the shape into alpha alone, so the image's colour
// decides the final tint.
engine::Texture2D RoundedSprite(bool frameOnly) {
    std::vector<std::uint8_t> pixels(std::size_t(kSpriteSize) * kSpriteSize * 4, 255);
    // Half the side of the inner square that the corner arcs are centred on: 64 / 2 - 24 = 8.
    const float inner = kSpriteSize / 2.0f - kCornerRadius;
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            // Distance outside the rounded square, by pixel centres.
            const float dx = std::max(std::abs(x + 0.5f - kSpriteSize / 2.0f) - inner, 0.0f);
            const float dy = std::max(std::abs(y + 0.5f - kSpriteSize / 2.0f) - inner, 0.0f);
            // Negative inside the outline and positive outside. The corner pixel (0, 0) has dx =
            // dy = 23.5, so edge is about 9.2 and the pixel is transparent; pixel (0, 32) has dx =
            // 23.5 and dy = 0, so edge is -0.5 and it is opaque.
            const float edge = std::sqrt(dx * dx + dy * dy) - kCornerRadius;
            // Fades over one pixel across the outline, which smooths the curved corners.
            float coverage = std::clamp(0.5f - edge, 0.0f, 1.0f);
            // Cuts out the middle. Going inwards from the left side, edge is -0.5, -1.5, -2.5,
            // then -3.5; the factor is 1 for the first three and 0 for the fourth, which gives a
            // frame 3 pixels wide.
            if (frameOnly) coverage *= std::clamp(edge + kFrameWidth + 0.5f, 0.0f, 1.0f);
            // Four bytes per pixel with alpha last, hence the + 3; adding 0.5 rounds to the
            // nearest byte value instead of down.
            pixels[(std::size_t(y) * kSpriteSize + x) * 4 + 3] =
                static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
        }
    }
    return engine::Texture2D::FromPixels(kSpriteSize, kSpriteSize, std::move(pixels));
}

engine::Image* Rounded(engine::Object* object, engine::Color color, bool frameOnly = false) {
    // Both sprites are generated once, on the first call, and reused by all later controls.
    static const engine::Texture2D filled = RoundedSprite(false);
    static const engine::Texture2D frame = RoundedSprite(true);
    auto* image = object->AddComponent<engine::Image>();
    image->SetColor(color);
    image->SetSprite(frameOnly ? frame : filled);
    // The border matches the corner radius, so the corners keep their size and only the middle 64
    // - 2 * 24 = 16 pixels stretch.
    image->SetSliceBorder(kCornerRadius);
    return image;
}

void SetType(engine::Text* text, float height, float share, engine::TextAnchor alignment) {
    // The cast drops the fraction: a label 110 units high gets 110 * 0.42 = 46.2, so size 46.
    text->SetFontSize(static_cast<int>(height * share));
    text->SetAlignment(alignment);
}

// Decoration that must not take the pointers meant for its control.
template <typename T>
T* Decoration(engine::Object* object) {
    auto* graphic = object->AddComponent<T>();
    graphic->SetRaycastTarget(false);
    return graphic;
}

}  // namespace

// With the anchors on the parent's corners and no size of its own, the rectangle follows the
// parent when it resizes. Callers inset it afterwards through the offsets.
engine::Object* Stretched(engine::Object* parent, std::string name) {
    auto* object = parent->CreateChild(std::move(name));
    auto* rect = engine::RectTransform::Ensure(object);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetSizeDelta({0.0f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    return object;
}

engine::Object* Placed(engine::Object* parent, std::string name, Slot slot) {
    auto* object = parent->CreateChild(std::move(name));
    auto* rect = engine::RectTransform::Ensure(object);
    rect->SetAnchorMin({0.5f, 1.0f});
    rect->SetAnchorMax({0.5f, 1.0f});
    // The pivot on the top edge makes the position refer to that edge. Since y grows upwards, the
    // distance is negated: top 60 and height 110 cover the parent from 60 to 170 units below its
    // top.
    rect->SetPivot({0.5f, 1.0f});
    rect->SetSizeDelta({slot.width, slot.height});
    rect->SetAnchoredPosition({0.0f, -slot.top});
    return object;
}

UIView* MakePanel(engine::Object* root, std::string name, const PanelSettings& settings) {
    auto* object = Stretched(root, std::move(name));
    object->AddComponent<engine::Canvas>();
    // The background takes the pointers that miss the controls, so nothing
    // below a shown panel can be touched through it.
    object->AddComponent<engine::Image>()->SetColor(settings.background);
    auto* view = object->AddComponent<UIView>();
    // These two flags alone carry the choice of sliding; the directions below are set for every
    // panel.
    view->SetShowWithAnimation(settings.slides);
    view->SetHideWithAnimation(settings.slides);
    view->SetMoveFrom(MoveDirection::Right);
    view->SetMoveTo(MoveDirection::Right);
    return view;
}

engine::Text* MakeLabel(engine::Object* parent, std::string name, std::string text, Slot slot,
                        engine::Color color) {
    auto* label = Decoration<engine::Text>(Placed(parent, std::move(name), slot));
    label->SetText(std::move(text));
    label->SetColor(color);
    SetType(label, slot.height, kLabelType, engine::TextAnchor::MiddleCenter);
    // Goes by height alone, so a tall block of running text also turns bold, and its caller has to
    // set the style back.
    if (slot.height >= kTitleHeight) label->SetFontStyle(engine::FontStyle::Bold);
    return label;
}

UIButton* MakeButton(engine::Object* parent, std::string name, std::string label, Slot slot,
                     std::function<void()> onClick, engine::Color background) {
    auto* object = Placed(parent, std::move(name), slot);
    Rounded(object, background);
    auto* button = object->AddComponent<UIButton>();
    // Added as a listener, so callers can attach more actions to the returned button later.
    button->OnClick().AddListener(std::move(onClick));
    auto* text = Decoration<engine::Text>(Stretched(object, "Label"));
    text->SetText(std::move(label));
    text->SetColor(engine::Color::White());
    SetType(text, slot.height, kControlType, engine::TextAnchor::MiddleCenter);
    return button;
}

engine::InputField* MakeInputField(engine::Object* parent, std::string name,
                                   std::string placeholder, Slot slot, engine::ContentType type,
                                   engine::Color background) {
    auto* object = Placed(parent, std::move(name), slot);
    Rounded(object, background);
    auto* field = object->AddComponent<engine::InputField>();

    auto* textObject = Stretched(object, "Text");
    // The unchecked cast holds because Stretched has just ensured a RectTransform on this object.
    auto* textRect = static_cast<engine::RectTransform*>(textObject->GetTransform());
    textRect->SetOffsetMin({kFieldPadding, 0.0f});
    textRect->SetOffsetMax({-kFieldPadding, 0.0f});
    auto* text = Decoration<engine::Text>(textObject);
    text->SetColor(engine::Color::Black());
    SetType(text, slot.height, kControlType, engine::TextAnchor::MiddleLeft);
    // A long entry runs on in one line instead of wrapping below the field.
    text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);

    // Created between "Text" and "Placeholder" on purpose: creation order makes it the second
    // child, the place the header promises for the frame.
    Rounded(Stretched(object, "Frame"), kFrameColor, true)->SetRaycastTarget(false);

    auto* hint = Decoration<engine::Text>(Stretched(object, "Placeholder"));
    hint->SetText(std::move(placeholder));
    hint->SetColor(kPlaceholderColor);
    SetType(hint, slot.height, kControlType, engine::TextAnchor::MiddleLeft);
    auto* hintRect = static_cast<engine::RectTransform*>(hint->GetTransform());
    hintRect->SetOffsetMin({kFieldPadding, 0.0f});
    hintRect->SetOffsetMax({-kFieldPadding, 0.0f});

    field->SetContentType(type);
    field->SetTextComponent(text);
    field->SetPlaceholder(hint);
    return field;
}

LabelledToggle MakeToggle(engine::Object* parent, std::string name, std::string label, Slot slot) {
    auto* object = Placed(parent, std::move(name), slot);
    // The whole row takes the tap, the label included.
    object->AddComponent<engine::Image>()->SetColor(engine::Color::Clear());
    auto* toggle = object->AddComponent<engine::Toggle>();

    auto* box = object->CreateChild("Box");
    auto* boxRect = engine::RectTransform::Ensure(box);
    // Ties the box to the middle of the row's left edge, so it stays vertically centred whatever
    // the row's height.
    boxRect->SetAnchorMin({0.0f, 0.5f});
    boxRect->SetAnchorMax({0.0f, 0.5f});
    boxRect->SetPivot({0.0f, 0.5f});
    boxRect->SetSizeDelta({kBoxSize, kBoxSize});
    Rounded(box, kFrameColor, true)->SetRaycastTarget(false);
    auto* check = Decoration<engine::Image>(Stretched(box, "Checkmark"));
    check->SetColor(engine::Color::Black());
    auto* checkRect = static_cast<engine::RectTransform*>(check->GetTransform());
    checkRect->SetOffsetMin({kFieldPadding / 2, kFieldPadding / 2});
    checkRect->SetOffsetMax({-kFieldPadding / 2, -kFieldPadding / 2});
    // Only the check mark follows the toggle's state; the frame around it stays visible.
    toggle->SetGraphic(check);

    auto* labelObject = Stretched(object, "Label");
    // Starts the label 72 + 30 = 102 units from the row's left edge, clear of the box.
    static_cast<engine::RectTransform*>(labelObject->GetTransform())
        ->SetOffsetMin({kBoxSize + kFieldPadding, 0.0f});
    auto* text = Decoration<engine::Text>(labelObject);
    text->SetText(std::move(label));
    // Smaller than other control text: a row 90 units high gives 90 * 0.36 * 0.8 = 25.9, cut to
    // size 25.
    SetType(text, slot.height, kControlType * 0.8f, engine::TextAnchor::MiddleLeft);
    // The colour the create-account panel gives it whenever it changes.
    text->SetColor(engine::Color{23 / 255.0f, 119 / 255.0f, 241 / 255.0f, 1.0f});
    return {toggle, text};
}

}  // namespace quillora::scenes
