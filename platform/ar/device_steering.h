#pragma once
// The simulated device carried by hand, as a person walks and turns with a
// phone: held moves at a speed per second of unscaled frame time, and look
// turns, applied at the start of each frame (before any AR component reads the
// device) while an AR session of the active scene runs. The first move takes
// over from the device's scripted path wherever it had got to; the device is
// then held where it was steered. Walking keeps a person's clearance from the
// walls and the furniture (sliding along them), the height stays between the
// floor and the ceiling and the pitch short of straight up or down.
//
// A move logs where it starts and where the device comes to rest:
//     Device: moving from (0.00, 1.45, 1.10) m, heading 0 degrees, pitch -28 degrees
//     Device: at (0.00, 1.45, 0.60) m, heading 0 degrees, pitch -28 degrees
// Main thread.
#include <array>
#include <cstddef>
#include <glm/vec2.hpp>

#include "platform/engine/frame_loop.h"

namespace ar {

class DeviceSteering {
  public:
    enum class Move {
        Forward,
        Back,
        Left,
        Right,
        Up,
        Down,
        TurnLeft,
        TurnRight,
        TiltUp,
        TiltDown,
    };

    static constexpr float kWalkSpeed = 1.0f;   // metres a second, forward, back and sideways
    static constexpr float kRaiseSpeed = 0.5f;  // metres a second, up and down
    static constexpr float kTurnSpeed = 60.0f;  // degrees a second, turning and tilting
    static constexpr float kClearance = 0.25f;  // a person's half width, from walls and furniture
    static constexpr float kMaxPitch = 85.0f;   // degrees

    DeviceSteering();
    ~DeviceSteering();
    DeviceSteering(const DeviceSteering&) = delete;
    DeviceSteering& operator=(const DeviceSteering&) = delete;

    void Hold(Move move, bool held);
    // Lets go of every move and look (the window lost the keyboard).
    void ReleaseAll();
    // A look drag: while it lasts the device is not at rest; `degrees`
    // (right, up) turn it at the next frame.
    void SetLooking(bool looking);
    void Look(glm::vec2 degrees);

  private:
    void Steer();
    bool Held(Move move) const { return _held[static_cast<std::size_t>(move)]; }
    float Axis(Move positive, Move negative) const;

    std::array<bool, 10> _held{};
    bool _looking = false;
    glm::vec2 _pendingLook{0.0f};
    bool _moved = false;  // since the last rest
    engine::FrameLoop::HookId _hook;
};

}  // namespace ar
