#pragma once
// The device's on-screen keyboard. Code opens it with the options of the
// text it asks for and checks it once per frame: while it is active the user
// types; it ends Done (confirmed), Canceled, or LostFocus (another keyboard
// was opened, or the code closed it). The device side (the desktop profile,
// InputSimulator in tests and the demo) types into the open keyboard through
// Current().
//
//     auto keyboard = TouchScreenKeyboard::Open("", TouchScreenKeyboardType::Default, false,
//                                               false, false, false, "Your Title", 60);
//     ... later, once per frame:
//     if (!keyboard->Active() && keyboard->GetStatus() == KeyboardStatus::Done)
//     use(keyboard->Text());
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class TouchScreenKeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    Social,
    Search
};

enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

class TouchScreenKeyboard {
  public:
    // Opens a keyboard showing `text` (cut to the limit); one that was open loses focus.
    // A character limit of 0 or less means no limit.
    static std::shared_ptr<TouchScreenKeyboard> Open(
        std::string text, TouchScreenKeyboardType type = TouchScreenKeyboardType::Default,
        bool autocorrection = true, bool multiline = false, bool secure = false, bool alert = false,
        std::string placeholder = {}, int characterLimit = 0);
    // The keyboard on screen, or null.
    static TouchScreenKeyboard* Current();
    static bool Visible() { return Current() != nullptr; }
    // Closes any open keyboard without a status change to observe (tests).
    static void Reset();

    bool Active() const { return _status == KeyboardStatus::Visible; }
    // Setting false closes it as LostFocus; a closed keyboard does not reopen.
    void SetActive(bool active);
    KeyboardStatus GetStatus() const { return _status; }

    const std::string& Text() const { return _text; }
    // Cut to the character limit.
    void SetText(std::string text);
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);

    TouchScreenKeyboardType Type() const { return _type; }
    bool Autocorrection() const { return _autocorrection; }
    bool Multiline() const { return _multiline; }
    bool Secure() const { return _secure; }
    bool Alert() const { return _alert; }
    const std::string& Placeholder() const { return _placeholder; }

    // Device side. Typing past the limit drops the excess characters; a line
    // break in a single-line keyboard is dropped too. Ignored once closed.
    void Type(std::string_view characters);
    void Backspace();
    void Submit();
    void Cancel();

  private:
    TouchScreenKeyboard() = default;
    void Close(KeyboardStatus status);

    std::string _text;
    TouchScreenKeyboardType _type = TouchScreenKeyboardType::Default;
    bool _autocorrection = true;
    bool _multiline = false;
    bool _secure = false;
    bool _alert = false;
    std::string _placeholder;
    int _characterLimit = 0;
    KeyboardStatus _status = KeyboardStatus::Visible;
};

}  // namespace engine
