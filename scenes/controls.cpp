#include "scenes/controls.h"

#include <utility>

#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"

namespace quillora::scenes {
namespace {

constexpr engine::Color kFrameColor{0.0f, 0.0f, 0.0f, 0.3f};
constexpr engine::Color kPlaceholderColor{0.0f, 0.0f, 0.0f, 0.4f};
constexpr float kFieldPadding = 30.0f;
constexpr float kBoxSize = 72.0f;

// Decoration that must not take the pointers meant for its control.
template <typename T>
T* Decoration(engine::Object* object) {
    auto* graphic = object->AddComponent<T>();
    graphic->SetRaycastTarget(false);
    return graphic;
}

}  // namespace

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
    return label;
}

UIButton* MakeButton(engine::Object* parent, std::string name, std::string label, Slot slot,
                     std::function<void()> onClick, engine::Color background) {
    auto* object = Placed(parent, std::move(name), slot);
    object->AddComponent<engine::Image>()->SetColor(background);
    auto* button = object->AddComponent<UIButton>();
    button->OnClick().AddListener(std::move(onClick));
    auto* text = Decoration<engine::Text>(Stretched(object, "Label"));
    text->SetText(std::move(label));
    text->SetColor(engine::Color::White());
    return button;
}

engine::InputField* MakeInputField(engine::Object* parent, std::string name,
                                   std::string placeholder, Slot slot, engine::ContentType type,
                                   engine::Color background) {
    auto* object = Placed(parent, std::move(name), slot);
    object->AddComponent<engine::Image>()->SetColor(background);
    auto* field = object->AddComponent<engine::InputField>();

    auto* textObject = Stretched(object, "Text");
    auto* textRect = static_cast<engine::RectTransform*>(textObject->GetTransform());
    textRect->SetOffsetMin({kFieldPadding, 0.0f});
    textRect->SetOffsetMax({-kFieldPadding, 0.0f});
    auto* text = Decoration<engine::Text>(textObject);
    text->SetColor(engine::Color::Black());

    Decoration<engine::Image>(Stretched(object, "Frame"))->SetColor(kFrameColor);

    auto* hint = Decoration<engine::Text>(Stretched(object, "Placeholder"));
    hint->SetText(std::move(placeholder));
    hint->SetColor(kPlaceholderColor);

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
    boxRect->SetAnchorMin({0.0f, 0.5f});
    boxRect->SetAnchorMax({0.0f, 0.5f});
    boxRect->SetPivot({0.0f, 0.5f});
    boxRect->SetSizeDelta({kBoxSize, kBoxSize});
    Decoration<engine::Image>(box)->SetColor(kFrameColor);
    auto* check = Decoration<engine::Image>(Stretched(box, "Checkmark"));
    check->SetColor(engine::Color::Black());
    toggle->SetGraphic(check);

    auto* labelObject = Stretched(object, "Label");
    static_cast<engine::RectTransform*>(labelObject->GetTransform())
        ->SetOffsetMin({kBoxSize + kFieldPadding, 0.0f});
    auto* text = Decoration<engine::Text>(labelObject);
    text->SetText(std::move(label));
    // The colour the create-account panel gives it whenever it changes.
    text->SetColor(engine::Color{23 / 255.0f, 119 / 255.0f, 241 / 255.0f, 1.0f});
    return {toggle, text};
}

}  // namespace quillora::scenes
