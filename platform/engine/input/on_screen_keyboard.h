#pragma once
// What the engine asks of the device's on-screen keyboard. The engine has no
// keyboard of its own: the device module installs one (SetOpener), and text
// fields open it through Open. Without an installed keyboard Open gives null.
#include <functional>
#include <memory>
#include <string>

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

struct KeyboardRequest {
    std::string text;
    TouchScreenKeyboardType type = TouchScreenKeyboardType::Default;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    std::string placeholder;
    int characterLimit = 0;  // 0: no limit
};

// One opening of the keyboard, from Open until it is done, cancelled or loses focus.
class KeyboardSession {
  public:
    virtual ~KeyboardSession() = default;
    virtual bool Active() const = 0;
    virtual KeyboardStatus Status() const = 0;
    virtual std::string Text() const = 0;
    // Ends the session as LostFocus (the field that opened it was left).
    virtual void Close() = 0;
};

class OnScreenKeyboard {
  public:
    using Opener = std::function<std::shared_ptr<KeyboardSession>(const KeyboardRequest&)>;

    static void SetOpener(Opener opener);
    static std::shared_ptr<KeyboardSession> Open(const KeyboardRequest& request);
};

}  // namespace engine
