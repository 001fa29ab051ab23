/*
 * Keeps one shared input state and changes its pointers once a frame. Post only queues reports;
 * BeginFrame ages the touches, clears last frame's button edges, adds the simulator's next step
 * and applies the queue, holding back what would hide a press or release. Apply keeps the touch
 * list and passes pointer 0 on to the mouse state, which the getters then read unchanged until the
 * next sample.
 */
#include "platform/engine/input/input.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/screen.h"

namespace engine {
namespace {

constexpr int kMouseButtons = 3;

struct InputState {
    std::vector<Touch> touches;  // in the order the fingers went down
    std::vector<PointerReport> queued;
    std::array<bool, kMouseButtons> mouseHeld{};
    std::array<bool, kMouseButtons> mouseDown{};
    std::array<bool, kMouseButtons> mouseUp{};
    glm::vec2 mousePosition{0.0f};
    engine::DeviceOrientation orientation = engine::DeviceOrientation::Portrait;
};

InputState& State() {
    static InputState state;
    return state;
}

// The result points into the touch vector, so it must not be kept across an insertion or erasure.
Touch* FindTouch(int fingerId) {
    auto& touches = State().touches;
    auto it = std::find_if(touches.begin(), touches.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches.end() ? nullptr : &*it;
}

bool IsTransition(PointerAction action) {
    return action != PointerAction::Move;
}

bool IsMouseButton(int button) {
    return button >= 0 && button < kMouseButtons;
}

// Indexes the button arrays without a check: the caller must pass a button from 0 to 2.
void ApplyMouse(const PointerReport& report) {
    auto& s = State();
    auto button = static_cast<std::size_t>(report.mouseButton);
    if (report.action != PointerAction::Cancel)
        s.mousePosition = report.position;  // a cancel has no position
    switch (report.action) {
        case PointerAction::Press:
            // A repeated press of a held button gives no second down edge; likewise a release
            // counts only if the button was held.
            if (!s.mouseHeld[button]) {
                s.mouseHeld[button] = true;
                s.mouseDown[button] = true;
            }
            break;
        case PointerAction::Move:
            break;
        case PointerAction::Release:
        case PointerAction::Cancel:
            if (s.mouseHeld[button]) {
                s.mouseHeld[button] = false;
                s.mouseUp[button] = true;
            }
            break;
    }
}

void Apply(const PointerReport& report) {
    if (report.mouseButton != 0) {
        // Secondary buttons belong to pointer 0 alone; reports with other pointers or unknown
        // buttons are dropped.
        if (report.pointerId == 0 && IsMouseButton(report.mouseButton)) ApplyMouse(report);
        return;
    }
    auto& s = State();
    Touch* touch = FindTouch(report.pointerId);
    // A finished touch stays listed until the next sample so the frame can see its end, but it
    // takes no further reports.
    bool live = touch && touch->phase != TouchPhase::Ended && touch->phase != TouchPhase::Canceled;
    switch (report.action) {
        case PointerAction::Press:
            if (!touch)
                s.touches.push_back({report.pointerId, report.position, {}, TouchPhase::Began});
            break;
        case PointerAction::Move:
            if (live) {
                // Adds up rather than overwrites, as one sample may hold several moves: x from 10
                // to 14 to 20 gives 4 + 6 = 10.
                touch->deltaPosition += report.position - touch->position;
                touch->position = report.position;
                if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
            }
            break;
        case PointerAction::Release:
            if (live) {
                touch->deltaPosition += report.position - touch->position;
                touch->position = report.position;
                touch->phase = TouchPhase::Ended;
            }
            break;
        case PointerAction::Cancel:
            if (live) touch->phase = TouchPhase::Canceled;
            break;
    }
    if (report.pointerId == 0) ApplyMouse(report);
}

}  // namespace

bool Input::TouchSupported() {
    auto platform = Application::Platform();
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

int Input::TouchCount() {
    // Touches are tracked on every platform but reported only on phones, so elsewhere the count is
    // 0 and GetTouch refuses each index.
    return TouchSupported() ? static_cast<int>(State().touches.size()) : 0;
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= TouchCount()) {
        Debug::LogError("Input::GetTouch: index " + std::to_string(index) + " is out of range");
        return {};
    }
    return State().touches[static_cast<std::size_t>(index)];
}

bool Input::GetMouseButton(int button) {
    // The range test comes first because it guards the array index.
    return IsMouseButton(button) && State().mouseHeld[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonDown(int button) {
    return IsMouseButton(button) && State().mouseDown[static_cast<std::size_t>(button)];
}

bool Input::GetMouseButtonUp(int button) {
    return IsMouseButton(button) && State().mouseUp[static_cast<std::size_t>(button)];
}

glm::vec2 Input::MousePosition() {
    return State().mousePosition;
}

engine::DeviceOrientation Input::DeviceOrientation() {
    return State().orientation;
}

// The engine:: prefix is needed because inside Input the plain name means the getter.
void Input::SetDeviceOrientation(engine::DeviceOrientation orientation) {
    State().orientation = orientation;
}

void Input::Post(const PointerReport& report) {
    State().queued.push_back(report);
}

void Input::Reset() {
    State() = InputState{};
    InputSimulator::Clear();
}

void Input::BeginFrame() {
    auto& s = State();
    // These ended in the previous sample and have been visible for one frame. They must go before
    // new reports are applied, or a new press with the same id would be ignored.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& touch : s.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.0f);
    }
    s.mouseDown.fill(false);
    s.mouseUp.fill(false);

    // Runs before the queue is taken, so the simulated step belongs to this sample.
    InputSimulator::PostNextStep();
    // Moved out so that reports held back below can go into the emptied queue for the next frame.
    auto queued = std::move(s.queued);
    s.queued.clear();
    // Pointers (and mouse buttons) that pressed, released or cancelled in this sample.
    std::vector<std::pair<int, int>> transitioned;
    for (const auto& report : queued) {
        std::pair<int, int> key{report.pointerId, report.mouseButton};
        // After a transition, everything from the same pointer and button waits, moves included,
        // which keeps its order. Press, release, press in one sample spreads over three frames;
        // press, move, release takes two, with the move and release together in the second. Other
        // keys are not held up.
        if (std::find(transitioned.begin(), transitioned.end(), key) != transitioned.end()) {
            s.queued.push_back(report);
            continue;
        }
        if (IsTransition(report.action)) transitioned.push_back(key);
        Apply(report);
    }
    Screen::FollowDevice();
}

}  // namespace engine
