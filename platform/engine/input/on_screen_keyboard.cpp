#include "platform/engine/input/on_screen_keyboard.h"

namespace engine {
namespace {

OnScreenKeyboard::Opener& CurrentOpener() {
    static OnScreenKeyboard::Opener opener;
    return opener;
}

}  // namespace

void OnScreenKeyboard::SetOpener(Opener opener) {
    CurrentOpener() = std::move(opener);
}

std::shared_ptr<KeyboardSession> OnScreenKeyboard::Open(const KeyboardRequest& request) {
    return CurrentOpener() ? CurrentOpener()(request) : nullptr;
}

}  // namespace engine
