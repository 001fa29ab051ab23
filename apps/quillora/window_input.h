#pragma once
// The window's mouse and keyboard as a phone's touch screen: the left button
// is the first finger, Ctrl with it adds a second finger mirrored about the
// window's centre (a pinch), typing goes into the open on-screen keyboard,
// and a key turns the phone. While an AR session runs, keys carry the
// simulated device through the room and a drag with the right button looks
// around. The screen's panel follows the window's size and the window follows
// the screen's orientation.
#include "platform/ar/device_steering.h"
#include "platform/engine/input/input.h"

union SDL_Event;

namespace quillora {

class WindowInput {
  public:
    static constexpr const char* kHelp =
        "Window: the mouse is a finger (Ctrl+drag pinches), typing fills the open field\n"
        "        (Enter confirms, Escape cancels), F2 turns the phone\n"
        "AR:     W/S walk, A/D step aside, R/F raise and lower, Q/E or Left/Right turn,\n"
        "        Up/Down tilt, a right-button drag looks around\n";
    // A look drag across the phone's width (about 400 points) turns 100 degrees.
    static constexpr float kLookDegreesPerPoint = 0.25f;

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
    void Steer(const SDL_Event& event);

    float _dpi;
    ar::DeviceSteering _steering;
    bool _pinching = false;
    int _shownWidth = 0;
    int _shownHeight = 0;
};

}  // namespace quillora
