#pragma once
// The window's mouse and keyboard as a phone's touch screen: the left button
// is the first finger, Ctrl with it adds a second finger mirrored about the
// window's centre (a pinch), typing goes into the open on-screen keyboard,
// and a key turns the phone. The screen's panel follows the window's size
// and the window follows the screen's orientation.
#include "platform/engine/input/input.h"

union SDL_Event;

namespace quillora {

class WindowInput {
  public:
    static constexpr const char* kHelp =
        "Window: the mouse is a finger (Ctrl+drag pinches), typing fills the open field\n"
        "        (Enter confirms, Escape cancels), F2 turns the phone\n";

    // Listens to the renderer's window; `dpi` is the panel's.
    explicit WindowInput(float dpi);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // After each frame: the window takes the screen's shape when it turned.
    void FollowScreen();

  private:
    static int Watch(void* self, SDL_Event* event);
    void Handle(const SDL_Event& event);
    void Pointer(engine::PointerAction action, int x, int y, unsigned windowId);
    void Key(const SDL_Event& event);

    float _dpi;
    bool _pinching = false;
    int _shownWidth = 0;
    int _shownHeight = 0;
};

}  // namespace quillora
