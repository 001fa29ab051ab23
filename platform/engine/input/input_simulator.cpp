/*
 * Queues scripted pointer and keyboard actions as closures and plays them back one per frame. The
 * public calls only append to the static Steps queue; nothing reaches Input or the keyboard until
 * PostNextStep takes the front entry. Tap, Drag and DragPath are built from the single-step calls,
 * so they last as many frames as they append steps. The queue has no lock, so adding and sampling
 * belong on one thread.
 */
#include "platform/engine/input/input_simulator.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/input/input.h"
#include "platform/engine/input/on_screen_keyboard.h"

namespace engine {
namespace {

// One step per frame, run when the frame samples input; an empty step is a frame without input.
std::deque<std::function<void()>>& Steps() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

void Add(PointerAction action, int pointerId, glm::vec2 position) {
    Steps().push_back(
        [report = PointerReport{action, pointerId, position}] { Input::Post(report); });
}

// The keyboard is looked up when the step runs, not when it is queued, so a script can queue
// typing before the keyboard opens. A step that finds none still uses up its frame.
void AddKeyboardStep(std::function<void(TouchScreenKeyboard&)> step) {
    Steps().push_back([step = std::move(step)] {
        if (auto* keyboard = TouchScreenKeyboard::Current()) {
            step(*keyboard);
        } else {
            Debug::LogError("InputSimulator: no on-screen keyboard is open");
        }
    });
}

}  // namespace

void InputSimulator::Press(glm::vec2 position, int pointerId) {
    Add(PointerAction::Press, pointerId, position);
}

void InputSimulator::Move(glm::vec2 position, int pointerId) {
    Add(PointerAction::Move, pointerId, position);
}

void InputSimulator::Release(glm::vec2 position, int pointerId) {
    Add(PointerAction::Release, pointerId, position);
}

void InputSimulator::Cancel(int pointerId) {
    Add(PointerAction::Cancel, pointerId, glm::vec2(0.0f));
}

void InputSimulator::PressMouseButton(int button, glm::vec2 position) {
    Steps().push_back([report = PointerReport{PointerAction::Press, 0, position, button}] {
        Input::Post(report);
    });
}

void InputSimulator::ReleaseMouseButton(int button, glm::vec2 position) {
    Steps().push_back([report = PointerReport{PointerAction::Release, 0, position, button}] {
        Input::Post(report);
    });
}

void InputSimulator::Wait(int frames) {
    // A null function is the empty step that PostNextStep removes without calling. Zero or
    // negative counts add nothing.
    for (int i = 0; i < frames; ++i) Steps().push_back(nullptr);
}

void InputSimulator::TypeText(std::string text) {
    AddKeyboardStep(
        [text = std::move(text)](TouchScreenKeyboard& keyboard) { keyboard.Type(text); });
}

void InputSimulator::Backspace() {
    AddKeyboardStep([](TouchScreenKeyboard& keyboard) { keyboard.Backspace(); });
}

void InputSimulator::SubmitKeyboard() {
    AddKeyboardStep([](TouchScreenKeyboard& keyboard) { keyboard.Submit(); });
}

void InputSimulator::CancelKeyboard() {
    AddKeyboardStep([](TouchScreenKeyboard& keyboard) { keyboard.Cancel(); });
}

void InputSimulator::Tap(glm::vec2 position, int pointerId) {
    Press(position, pointerId);
    Release(position, pointerId);
}

void InputSimulator::Drag(glm::vec2 from, glm::vec2 to, int moveFrames, int pointerId) {
    // Kept apart from the path below, which would hold only `from` and so release there instead of
    // at `to`.
    if (moveFrames <= 0) {
        Press(from, pointerId);
        Release(to, pointerId);
        return;
    }
    std::vector<glm::vec2> path{from};
    for (int k = 1; k <= moveFrames; ++k) {
        // k starts at 1 because the press covers `from`. From x = 0 to x = 10 in 2 moves, t is 0.5
        // then 1: press 0, move 5, move 10, release 10.
        float t = static_cast<float>(k) / static_cast<float>(moveFrames);
        path.push_back(from + (to - from) * t);
    }
    DragPath(path, pointerId);
}

void InputSimulator::DragPath(const std::vector<glm::vec2>& points, int pointerId) {
    if (points.empty()) return;
    Press(points.front(), pointerId);
    for (std::size_t i = 1; i < points.size(); ++i) Move(points[i], pointerId);
    Release(points.back(), pointerId);
}

int InputSimulator::PendingFrames() {
    return static_cast<int>(Steps().size());
}

void InputSimulator::Clear() {
    Steps().clear();
}

void InputSimulator::PostNextStep() {
    auto& steps = Steps();
    if (steps.empty()) return;
    // Moved out and popped before it runs, so a step that adds steps or calls Clear cannot destroy
    // the function being executed.
    auto step = std::move(steps.front());
    steps.pop_front();
    if (step) step();
}

}  // namespace engine
