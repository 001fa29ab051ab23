#include "platform/engine/input/input_simulator.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "platform/engine/input/input.h"

namespace engine {
namespace {

// One step per frame; an empty step is a frame without reports.
std::deque<std::optional<PointerReport>>& Steps() {
    static std::deque<std::optional<PointerReport>> steps;
    return steps;
}

void Add(PointerAction action, int pointerId, glm::vec2 position) {
    Steps().push_back(PointerReport{action, pointerId, position});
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

void InputSimulator::Wait(int frames) {
    for (int i = 0; i < frames; ++i) Steps().push_back(std::nullopt);
}

void InputSimulator::Tap(glm::vec2 position, int pointerId) {
    Press(position, pointerId);
    Release(position, pointerId);
}

void InputSimulator::Drag(glm::vec2 from, glm::vec2 to, int moveFrames, int pointerId) {
    Press(from, pointerId);
    moveFrames = std::max(moveFrames, 0);
    for (int k = 1; k <= moveFrames; ++k) {
        float t = static_cast<float>(k) / static_cast<float>(moveFrames);
        Move(from + (to - from) * t, pointerId);
    }
    Release(to, pointerId);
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
    auto step = steps.front();
    steps.pop_front();
    if (step) Input::Post(*step);
}

}  // namespace engine
