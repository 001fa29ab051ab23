/*
 * Records each permission question and posts its answer to the main-thread queue, at once or,
 * while answers are held, when AnswerPending is called.
 */
#include "platform/device/desktop_microphone_permission.h"

#include <utility>

#include "platform/engine/main_thread_queue.h"

namespace device {

void DesktopMicrophonePermission::Request(const std::string& permission, Answer answer) {
    _asked.push_back(permission);
    if (_hold) {
        _held.push_back(std::move(answer));
        return;
    }
    Post(std::move(answer));
}

void DesktopMicrophonePermission::AnswerPending() {
    // The list is emptied first, so that no answer is posted twice.
    auto held = std::exchange(_held, {});
    for (auto& answer : held) Post(std::move(answer));
}

void DesktopMicrophonePermission::Post(Answer answer) {
    // The user's choice is the one in force when the dialog closes.
    engine::MainThreadQueue::Instance().Post([state = _state, answer = std::move(answer)] {
        // Set before the callback, which then already sees the new state.
        state->authorized = state->grants;
        if (answer) answer(state->grants);
    });
}

}  // namespace device
