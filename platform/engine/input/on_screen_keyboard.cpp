/*
 * Keeps at most one keyboard open, in a static slot that shares ownership with whoever opened it.
 * Edits are cut to the character limit, and Submit, Cancel, SetActive(false) and a newer Open all
 * end in Close, which records the outcome and empties the slot. The opener's pointer stays usable
 * afterwards for reading the status and text.
 */
#include "platform/engine/input/on_screen_keyboard.h"

#include <algorithm>

#include "platform/engine/utf8.h"

namespace engine {
namespace {

std::shared_ptr<TouchScreenKeyboard>& Open() {
    static std::shared_ptr<TouchScreenKeyboard> open;
    return open;
}

std::string Limited(std::string text, int limit) {
    if (limit > 0 && Utf8Length(text) > static_cast<std::size_t>(limit)) {
        return Utf8Truncate(text, static_cast<std::size_t>(limit));
    }
    return text;
}

}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(
    std::string text, TouchScreenKeyboardType type, bool autocorrection, bool multiline,
    bool secure, bool alert, std::string placeholder, int characterLimit) {
    if (auto* previous = Current()) previous->Close(KeyboardStatus::LostFocus);
    std::shared_ptr<TouchScreenKeyboard> keyboard(new TouchScreenKeyboard());
    keyboard->_type = type;
    keyboard->_autocorrection = autocorrection;
    keyboard->_multiline = multiline;
    keyboard->_secure = secure;
    keyboard->_alert = alert;
    keyboard->_placeholder = std::move(placeholder);
    keyboard->_characterLimit = std::max(characterLimit, 0);
    // The limit must be set first, since the initial text is cut to it.
    keyboard->_text = Limited(std::move(text), keyboard->_characterLimit);
    engine::Open() = keyboard;
    return keyboard;
}

TouchScreenKeyboard* TouchScreenKeyboard::Current() {
    auto& open = engine::Open();
    return open && open->Active() ? open.get() : nullptr;
}

void TouchScreenKeyboard::Reset() {
    // Only the slot is emptied: a keyboard someone still holds goes on reading as Active.
    engine::Open().reset();
}

void TouchScreenKeyboard::SetActive(bool active) {
    if (!active) Close(KeyboardStatus::LostFocus);
}

void TouchScreenKeyboard::SetText(std::string text) {
    _text = Limited(std::move(text), _characterLimit);
}

void TouchScreenKeyboard::SetCharacterLimit(int limit) {
    _characterLimit = std::max(limit, 0);
    _text = Limited(std::move(_text), _characterLimit);
}

void TouchScreenKeyboard::Type(std::string_view characters) {
    if (!Active()) return;
    std::string typed(characters);
    // Line breaks go before the cut, so they use up none of the limit. With limit 5 and text
    // "abc", typing "d\nef" gives "abcde".
    if (!_multiline) std::erase(typed, '\n');
    SetText(_text + typed);
}

void TouchScreenKeyboard::Backspace() {
    if (!Active() || _text.empty()) return;
    _text = Utf8Truncate(_text, Utf8Length(_text) - 1);
}

void TouchScreenKeyboard::Submit() {
    Close(KeyboardStatus::Done);
}

void TouchScreenKeyboard::Cancel() {
    Close(KeyboardStatus::Canceled);
}

void TouchScreenKeyboard::Close(KeyboardStatus status) {
    // The first outcome stands: a Cancel after Submit leaves the status at Done.
    if (!Active()) return;
    _status = status;
    // The slot may hold the last reference, so this can destroy the keyboard; touch no member
    // after it. The comparison spares a newer keyboard when this one was dropped by Reset.
    if (engine::Open().get() == this) engine::Open().reset();
}

}  // namespace engine
