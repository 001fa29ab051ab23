/*
 * Drives the label from a single coroutine that appends one dot per step; starting and stopping
 * both restore `_defaultText`, so a new run does not inherit old dots.
 */
#include "quillora/ui/loading_text_dots.h"

#include "platform/engine/debug.h"
#include "platform/engine/object.h"

namespace quillora {

namespace {
constexpr float kStepSeconds = 0.3f;
constexpr int kStepsPerCycle = 4;  // three dots, then the plain text again
}  // namespace

LoadingTextDots::LoadingTextDots() : _text(GetObject()->GetComponent<engine::Text>()) {}

void LoadingTextDots::StartLoadingText() {
    // Ending the previous coroutine first keeps two of them from adding dots to the same label.
    StopCoroutine(_dotsRoutine);
    ShowDefaultText();
    _dotsRoutine = StartCoroutine(Dots());
}

void LoadingTextDots::StopLoadingText() {
    ShowDefaultText();
    StopCoroutine(_dotsRoutine);
}

engine::Routine LoadingTextDots::Dots() {
    int counter = 0;
    while (true) {
        co_await engine::WaitForSeconds{kStepSeconds};
        auto* text = _text.Lock();
        if (!text) co_return;
        // Steps 1 to 3 each add a dot; step 4, 1.2 s into the cycle, restores the plain text and
        // the count.
        if (++counter == kStepsPerCycle) {
            text->SetText(_defaultText);
            counter = 0;
        } else {
            text->SetText(text->GetText() + ".");
        }
    }
}

void LoadingTextDots::ShowDefaultText() const {
    if (auto* text = _text.Lock()) {
        text->SetText(_defaultText);
    } else {
        engine::Debug::LogError("LoadingTextDots " + Name() + " has no text label");
    }
}

}  // namespace quillora
