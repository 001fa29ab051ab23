#include "platform/engine/input/input.h"

#include <algorithm>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/screen.h"

namespace engine {
namespace {

struct InputState {
    std::vector<Touch> touches;  // in the order the fingers went down
    std::vector<PointerReport> queued;
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    glm::vec2 mousePosition{0.0f};
    engine::DeviceOrientation orientation = engine::DeviceOrientation::Portrait;
};

InputState& State() {
    static InputState state;
    return state;
}

Touch* FindTouch(int fingerId) {
    auto& touches = State().touches;
    auto it = std::find_if(touches.begin(), touches.end(),
                           [fingerId](const Touch& t) { return t.fingerId == fingerId; });
    return it == touches.end() ? nullptr : &*it;
}

bool IsTransition(PointerAction action) {
    return action != PointerAction::Move;
}

void Apply(const PointerReport& report) {
    auto& s = State();
    Touch* touch = FindTouch(report.pointerId);
    bool live = touch && touch->phase != TouchPhase::Ended && touch->phase != TouchPhase::Canceled;
    switch (report.action) {
        case PointerAction::Press:
            if (!touch)
                s.touches.push_back({report.pointerId, report.position, {}, TouchPhase::Began});
            break;
        case PointerAction::Move:
            if (live) {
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
    if (report.pointerId != 0) return;
    switch (report.action) {
        case PointerAction::Press:
            if (!s.mouseHeld) {
                s.mouseHeld = true;
                s.mouseDown = true;
            }
            s.mousePosition = report.position;
            break;
        case PointerAction::Move:
            s.mousePosition = report.position;
            break;
        case PointerAction::Release:
            s.mousePosition = report.position;
            [[fallthrough]];
        case PointerAction::Cancel:
            if (s.mouseHeld) {
                s.mouseHeld = false;
                s.mouseUp = true;
            }
            break;
    }
}

}  // namespace

bool Input::TouchSupported() {
    auto platform = Application::Platform();
    return platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer;
}

int Input::TouchCount() {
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
    return button == 0 && State().mouseHeld;
}

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && State().mouseDown;
}

bool Input::GetMouseButtonUp(int button) {
    return button == 0 && State().mouseUp;
}

glm::vec2 Input::MousePosition() {
    return State().mousePosition;
}

engine::DeviceOrientation Input::DeviceOrientation() {
    return State().orientation;
}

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
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& touch : s.touches) {
        touch.phase = TouchPhase::Stationary;
        touch.deltaPosition = glm::vec2(0.0f);
    }
    s.mouseDown = false;
    s.mouseUp = false;

    InputSimulator::PostNextStep();
    auto queued = std::move(s.queued);
    s.queued.clear();
    std::vector<int> transitioned;  // pointers that pressed, released or cancelled in this sample
    for (const auto& report : queued) {
        bool waits = std::find(transitioned.begin(), transitioned.end(), report.pointerId) !=
                     transitioned.end();
        if (waits) {
            s.queued.push_back(report);
            continue;
        }
        if (IsTransition(report.action)) transitioned.push_back(report.pointerId);
        Apply(report);
    }
    Screen::FollowDevice();
}

}  // namespace engine
