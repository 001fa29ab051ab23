#pragma once
// A single-line text field. A click while interactable and not read-only
// focuses it and opens the on-screen keyboard with its text and settings;
// while focused, the field follows what is typed (OnValueChanged at each
// change). The keyboard's Done ends the edit (OnEndEdit with the text);
// Cancel restores the text the edit started with; a press elsewhere ends the
// edit like Done. Text set by code is cut to the character limit (0: none).
//
// The text label shows the text (asterisks for a password field); the
// placeholder is shown while the text is empty. OnPointerPressed is raised on
// every press on the field, interactable or not (screens reset a field's
// error look when it is touched).
#include <memory>
#include <string>

#include "platform/engine/event.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/weak_ref.h"

namespace engine {

class Graphic;
class Text;

enum class ContentType { Standard, Autocorrected, EmailAddress, Name, Password, IntegerNumber };

class InputField : public Selectable, public IPointerClickHandler {
  public:
    const std::string& GetText() const { return _text; }
    void SetText(std::string text) { Set(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Set(std::move(text), false); }

    bool ReadOnly() const { return _readOnly; }
    // Making a focused field read-only ends its edit.
    void SetReadOnly(bool readOnly);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    ContentType GetContentType() const { return _contentType; }
    void SetContentType(ContentType type);

    Text* TextComponent() const { return _textComponent.Lock(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return _placeholder.Lock(); }
    void SetPlaceholder(Graphic* placeholder);

    bool IsFocused() const { return _keyboard != nullptr; }

    Event<const std::string&>& OnValueChanged() { return _onValueChanged; }
    Event<const std::string&>& OnEndEdit() { return _onEndEdit; }
    Event<PointerEventData&>& OnPointerPressed() { return _onPointerPressed; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnDeselect() override;

  protected:
    void Update() override;
    void OnDisable() override;

  private:
    void Set(std::string text, bool notify);
    void Refresh();
    void EndEdit(bool keepText);

    std::string _text;
    bool _readOnly = false;
    int _characterLimit = 0;
    ContentType _contentType = ContentType::Standard;
    WeakRef<Text> _textComponent;
    WeakRef<Graphic> _placeholder;
    std::shared_ptr<TouchScreenKeyboard> _keyboard;
    std::string _textAtFocus;
    Event<const std::string&> _onValueChanged;
    Event<const std::string&> _onEndEdit;
    Event<PointerEventData&> _onPointerPressed;
};

}  // namespace engine
