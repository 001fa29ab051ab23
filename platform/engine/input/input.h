#pragma once
// Touches, the mouse and the device's orientation, as sampled at the start of
// the current frame (FrameLoop step 1). Pointer reports from a window or from
// InputSimulator queue up between frames and are applied at the next sample,
// so every behaviour of a frame sees the same input.
//
// Pointer 0 is the primary pointer: the left mouse button and, on a phone
// platform, also the first finger (phones report the first touch as the mouse
// too). Other pointer ids are further fingers and appear only as touches.
// Touches are reported on phone platforms only (TouchSupported()).
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class DeviceOrientation {
    Unknown,
    Portrait,
    PortraitUpsideDown,
    LandscapeLeft,
    LandscapeRight,
    FaceUp,
    FaceDown
};

enum class PointerAction { Press, Move, Release, Cancel };

struct PointerReport {
    PointerAction action = PointerAction::Move;
    int pointerId = 0;
    glm::vec2 position{0.0f};
    // A secondary mouse button (1 right, 2 middle) of the primary pointer:
    // it presses and releases that button only, and is never a touch.
    int mouseButton = 0;
};

class Input {
  public:
    static bool TouchSupported();
    static int TouchCount();
    // An index outside 0..TouchCount()-1 logs an error and gives a default touch.
    static Touch GetTouch(int index);

    // Button 0 is the left button (the primary pointer), 1 the right, 2 the
    // middle; other buttons never press.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);  // pressed in this frame
    static bool GetMouseButtonUp(int button);    // released in this frame
    static glm::vec2 MousePosition();

    static engine::DeviceOrientation DeviceOrientation();
    // Device profile and tests; the screen follows at the next sample when it auto-rotates.
    static void SetDeviceOrientation(engine::DeviceOrientation orientation);

    // Window backends: applied at the next frame's sample. A press, release or
    // cancel of a pointer that already pressed, released or cancelled in that
    // sample waits for the following one, so no frame loses a tap.
    static void Post(const PointerReport& report);

    // Forgets every pointer, queued report and simulated step; orientation portrait.
    static void Reset();

  private:
    friend class FrameLoop;
    static void BeginFrame();
};

}  // namespace engine
