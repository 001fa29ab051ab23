#pragma once
// Scripted input for tests and the headless demo: pointers and the on-screen
// keyboard. Each step takes one frame: the frame that samples it sees its
// effect. Steps run in the order they were asked for, each after the ones
// before. A keyboard step with no keyboard open logs an error.
//
//     InputSimulator::Tap({540, 960});   // pressed in the next frame, released in the one after
//     scene.RunFrames(2);
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace engine {

class InputSimulator {
  public:
    static void Press(glm::vec2 position, int pointerId = 0);
    static void Move(glm::vec2 position, int pointerId = 0);
    static void Release(glm::vec2 position, int pointerId = 0);
    static void Cancel(int pointerId = 0);
    // A secondary mouse button (1 right, 2 middle) at `position`.
    static void PressMouseButton(int button, glm::vec2 position);
    static void ReleaseMouseButton(int button, glm::vec2 position);
    // Frames without reports: a pressed pointer stays where it is.
    static void Wait(int frames);

    // Press, then release at the same point in the next frame (2 frames).
    static void Tap(glm::vec2 position, int pointerId = 0);
    // Press at `from`, `moveFrames` moves in equal steps ending at `to`, then
    // release at `to` (moveFrames + 2 frames).
    static void Drag(glm::vec2 from, glm::vec2 to, int moveFrames, int pointerId = 0);
    // Press at the first point, one move per further point, release at the
    // last (points + 1 frames).
    static void DragPath(const std::vector<glm::vec2>& points, int pointerId = 0);

    // Into the open on-screen keyboard (one frame each).
    static void TypeText(std::string text);
    static void Backspace();
    static void SubmitKeyboard();
    static void CancelKeyboard();

    // Steps not yet sampled.
    static int PendingFrames();
    static void Clear();

  private:
    friend class Input;
    // Runs the next step, if any (called by the input sample).
    static void PostNextStep();
};

}  // namespace engine
