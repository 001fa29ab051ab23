/*
 * Turns SDL events from the renderer's window into touch reports, on-screen keyboard edits and
 * held moves of the simulated AR device. An SDL event watch leads to Handle, which sorts events by
 * type and passes them to Pointer, Key and Steer; these post to engine::Input, edit the open
 * keyboard or update the shared steering state. The window size last seen is shared too: a size
 * event records it and reshapes the screen's panel, while FollowScreen compares it with the screen
 * and resizes the window when they differ.
 */
#include "apps/quillora/window_input.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "platform/engine/debug.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/screen.h"

namespace quillora {
namespace {

// Pointer id of the mirrored touch, which sets it apart from the report posted just before it for
// the real mouse position.
constexpr int kSecondFinger = 1;

// The window whose GL context is current on the calling thread, or null when there is none;
// callers test for that.
SDL_Window* ShownWindow() {
    return SDL_GL_GetCurrentWindow();
}

// By the key's place on the keyboard, so the moves sit under the same fingers on any layout.
std::optional<ar::DeviceSteering::Move> MoveOf(SDL_Scancode key) {
    using Move = ar::DeviceSteering::Move;
    // Moves without a second key here have one binding; both turns answer to a letter and an
    // arrow. An empty result means the key does not steer.
    switch (key) {
        case SDL_SCANCODE_W:
            return Move::Forward;
        case SDL_SCANCODE_S:
            return Move::Back;
        case SDL_SCANCODE_A:
            return Move::Left;
        case SDL_SCANCODE_D:
            return Move::Right;
        case SDL_SCANCODE_R:
            return Move::Up;
        case SDL_SCANCODE_F:
            return Move::Down;
        case SDL_SCANCODE_Q:
        case SDL_SCANCODE_LEFT:
            return Move::TurnLeft;
        case SDL_SCANCODE_E:
        case SDL_SCANCODE_RIGHT:
            return Move::TurnRight;
        case SDL_SCANCODE_UP:
            return Move::TiltUp;
        case SDL_SCANCODE_DOWN:
            return Move::TiltDown;
        default:
            return std::nullopt;
    }
}

}  // namespace

// SDL keeps the raw `this` pointer from here on, so the object must stay at one address until the
// destructor runs. With no current window the shown size stays 0 by 0, and the first FollowScreen
// sees a difference from any real screen size.
WindowInput::WindowInput(float dpi) : _dpi(dpi) {
    SDL_AddEventWatch(&WindowInput::Watch, this);
    // SDL delivers SDL_TEXTINPUT events only while text input is on, and Handle relies on them for
    // typed characters.
    SDL_StartTextInput();
    if (SDL_Window* window = ShownWindow()) SDL_GetWindowSize(window, &_shownWidth, &_shownHeight);
}

WindowInput::~WindowInput() {
    // The same function and pointer pair that was registered has to be given, or SDL would go on
    // calling into a destroyed object.
    SDL_DelEventWatch(&WindowInput::Watch, this);
}

// SDL calls watchers as the renderer pumps the window's events, on the main thread.
int WindowInput::Watch(void* self, SDL_Event* event) {
    static_cast<WindowInput*>(self)->Handle(*event);
    // SDL ignores the result of an event watch, so this does not filter the event.
    return 1;
}

void WindowInput::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            if (event.button.button == SDL_BUTTON_LEFT) {
                // Ctrl is sampled at the press alone: letting it go during the drag keeps the
                // pinch going, and pressing it later does not start one. It must be set before
                // Pointer so that the second finger gets its own Press.
                if (down) _pinching = (SDL_GetModState() & KMOD_CTRL) != 0;
                Pointer(down ? engine::PointerAction::Press : engine::PointerAction::Release,
                        event.button.x, event.button.y, event.button.windowID);
                // Cleared after Pointer has run, so that the second finger is released together
                // with the first.
                if (!down) _pinching = false;
            } else if (event.button.button == SDL_BUTTON_RIGHT ||
                       event.button.button == SDL_BUTTON_MIDDLE) {
                engine::PointerReport report;
                report.action =
                    down ? engine::PointerAction::Press : engine::PointerAction::Release;
                // Button 1 is the right one and 2 the middle one. These reports set no position,
                // unlike those of Pointer.
                report.mouseButton = event.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                engine::Input::Post(report);
                if (event.button.button == SDL_BUTTON_RIGHT) _steering.SetLooking(down);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // The state mask tells which buttons are held during the motion. A drag of 40 points
            // right and 20 up gives xrel 40 and yrel -20, so a look of 10 and 5 degrees.
            if (event.motion.state & SDL_BUTTON_RMASK) {
                // Up the window is a look up: its y grows downwards.
                _steering.Look({static_cast<float>(event.motion.xrel) * kLookDegreesPerPoint,
                                static_cast<float>(-event.motion.yrel) * kLookDegreesPerPoint});
            }
            Pointer(engine::PointerAction::Move, event.motion.x, event.motion.y,
                    event.motion.windowID);
            break;
        case SDL_TEXTINPUT:
            if (auto* keyboard = engine::TouchScreenKeyboard::Current()) {
                keyboard->Type(event.text.text);
            }
            break;
        case SDL_KEYDOWN:
            Key(event);
            Steer(event);
            break;
        case SDL_KEYUP:
            Steer(event);
            break;
        case SDL_WINDOWEVENT:
            // Keys let go of elsewhere never come back up here.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) _steering.ReleaseAll();
            // SDL sends this event for resizes made by the program as well as by the user, so a
            // resize from FollowScreen also comes through here. Recording the size first keeps the
            // later comparison in step with the window.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                _shownWidth = event.window.data1;
                _shownHeight = event.window.data2;
                // The panel is given upright; a landscape window is a turned phone.
                const bool upright = engine::Screen::Width() <= engine::Screen::Height();
                // With the screen in landscape, a 960 by 540 window gives a panel of 540 by 960.
                engine::Screen::SetPanel(upright ? _shownWidth : _shownHeight,
                                         upright ? _shownHeight : _shownWidth, _dpi);
            }
            break;
        default:
            break;
    }
}

// Posts one report for the mouse, and a second one while pinching. Events whose window no longer
// exists, or has no area to divide by, are dropped.
void WindowInput::Pointer(engine::PointerAction action, int x, int y, unsigned windowId) {
    int width = 0;
    int height = 0;
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window) return;
    SDL_GetWindowSize(window, &width, &height);
    if (width <= 0 || height <= 0) return;
    // Window points, origin top-left, to screen pixels, origin bottom-left.
    const float scaleX = static_cast<float>(engine::Screen::Width()) / static_cast<float>(width);
    const float scaleY = static_cast<float>(engine::Screen::Height()) / static_cast<float>(height);
    // With a 540 by 960 window on a 1080 by 1920 screen, the point (100, 200) becomes (200, 1520).
    const glm::vec2 position{static_cast<float>(x) * scaleX,
                             static_cast<float>(height - y) * scaleY};
    engine::PointerReport report;
    report.action = action;
    report.position = position;
    engine::Input::Post(report);
    if (_pinching) {
        const glm::vec2 centre{engine::Screen::Width() / 2.0f, engine::Screen::Height() / 2.0f};
        report.pointerId = kSecondFinger;
        // Point reflection through the centre: (200, 1520) on a 1080 by 1920 screen gives (880,
        // 400), so the fingers part or close symmetrically as the mouse moves.
        report.position = 2.0f * centre - position;
        engine::Input::Post(report);
    }
}

// Uses the key's symbol, which follows the layout, where MoveOf uses its physical place. The
// editing keys do nothing without an open keyboard.
void WindowInput::Key(const SDL_Event& event) {
    auto* keyboard = engine::TouchScreenKeyboard::Current();
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            if (keyboard) keyboard->Backspace();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (keyboard) keyboard->Submit();
            break;
        case SDLK_ESCAPE:
            if (keyboard) keyboard->Cancel();
            break;
        case SDLK_F2: {
            // Read once before the orientation is changed, since the screen and the log line below
            // must agree with the turn made here. Either portrait way up turns to LandscapeLeft;
            // anything else turns to Portrait.
            const bool portrait =
                engine::Input::DeviceOrientation() == engine::DeviceOrientation::Portrait ||
                engine::Input::DeviceOrientation() == engine::DeviceOrientation::PortraitUpsideDown;
            engine::Input::SetDeviceOrientation(portrait ? engine::DeviceOrientation::LandscapeLeft
                                                         : engine::DeviceOrientation::Portrait);
            // A screen that does not follow the device is turned with it, as
            // the desktop's rotation would; one that follows turns at the next sample.
            if (!engine::Screen::IsAutoRotating()) {
                engine::Screen::SetOrientation(portrait ? engine::ScreenOrientation::LandscapeLeft
                                                        : engine::ScreenOrientation::Portrait);
            }
            engine::Debug::Log(std::string("Window: the phone turned to ") +
                               (portrait ? "landscape" : "portrait"));
            break;
        }
        default:
            break;
    }
}

void WindowInput::Steer(const SDL_Event& event) {
    const auto move = MoveOf(event.key.keysym.scancode);
    if (!move) return;
    // Releases pass even while a field is open; otherwise a move held when the field opened would
    // never be let go.
    const bool down = event.type == SDL_KEYDOWN;
    // Letters typed into an open field are text, not steps.
    if (down && engine::TouchScreenKeyboard::Current()) return;
    _steering.Hold(*move, down);
}

// Does nothing while the sizes agree, so a window that is being dragged to a new size is not
// fought over each frame.
void WindowInput::FollowScreen() {
    const int width = engine::Screen::Width();
    const int height = engine::Screen::Height();
    if (width == _shownWidth && height == _shownHeight) return;
    if (SDL_Window* window = ShownWindow()) SDL_SetWindowSize(window, width, height);
    _shownWidth = width;
    _shownHeight = height;
}

}  // namespace quillora
