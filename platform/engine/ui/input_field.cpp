/*
 * Keeps the stored text, its label and the on-screen keyboard in step. Holding a keyboard is what
 * makes the field focused: a click opens it, Update polls it, and EndEdit lets go of it. Changes
 * to the text meet in Set, which cuts, stores, passes them on to an open keyboard, redraws and
 * then notifies.
 */
#include "platform/engine/ui/input_field.h"

#include <algorithm>

#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/utf8.h"

namespace engine {
namespace {

TouchScreenKeyboardType KeyboardFor(ContentType type) {
    switch (type) {
        case ContentType::EmailAddress:
            return TouchScreenKeyboardType::EmailAddress;
        case ContentType::IntegerNumber:
            return TouchScreenKeyboardType::NumberPad;
        default:
            return TouchScreenKeyboardType::Default;
    }
}

}  // namespace

void InputField::SetReadOnly(bool readOnly) {
    _readOnly = readOnly;
    if (readOnly && IsFocused()) EndEdit(true);
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(limit, 0);
    // Runs the stored text through Set again, so text over the new limit is cut and reported at
    // once.
    SetText(_text);
}

void InputField::SetContentType(ContentType type) {
    _contentType = type;
    Refresh();
}

void InputField::SetTextComponent(Text* text) {
    _textComponent = text;
    Refresh();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    _placeholder = placeholder;
    Refresh();
}

void InputField::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    _onPointerPressed.Invoke(data);
}

void InputField::OnPointerClick(PointerEventData&) {
    if (!IsActiveAndEnabled() || !IsInteractable() || _readOnly || IsFocused()) return;
    // Saved before typing starts, since EndEdit puts this back after a cancel.
    _textAtFocus = _text;
    _keyboard = TouchScreenKeyboard::Open(
        _text, KeyboardFor(_contentType), _contentType == ContentType::Autocorrected, false,
        _contentType == ContentType::Password, false, {}, _characterLimit);
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    if (IsFocused()) EndEdit(true);
}

void InputField::Update() {
    if (!_keyboard) return;
    // Taken before the check for closing, so text typed in the closing frame still reaches the
    // field.
    if (_keyboard->Text() != _text) SetText(_keyboard->Text());
    if (_keyboard->Active()) return;
    EndEdit(_keyboard->GetStatus() != KeyboardStatus::Canceled);
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (IsFocused()) EndEdit(true);
}

// Needs an open keyboard; the callers check first. The field lets go of it before the rest, so
// restored text is not written back to the keyboard and OnEndEdit handlers already see an
// unfocused field.
void InputField::EndEdit(bool keepText) {
    auto keyboard = std::move(_keyboard);
    _keyboard.reset();
    keyboard->SetActive(false);
    if (!keepText) SetText(_textAtFocus);
    _onEndEdit.Invoke(_text);
}

void InputField::Set(std::string text, bool notify) {
    if (_characterLimit > 0) text = Utf8Truncate(text, static_cast<std::size_t>(_characterLimit));
    if (text == _text) return;
    _text = std::move(text);
    if (_keyboard) _keyboard->SetText(_text);
    Refresh();
    if (notify) _onValueChanged.Invoke(_text);
}

void InputField::Refresh() {
    if (auto* label = _textComponent.Lock()) {
        // One asterisk per character as Utf8Length counts them, not per byte.
        label->SetText(_contentType == ContentType::Password ? std::string(Utf8Length(_text), '*')
                                                             : _text);
    }
    if (auto* placeholder = _placeholder.Lock()) placeholder->SetEnabled(_text.empty());
}

}  // namespace engine
