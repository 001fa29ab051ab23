/*
 * Runs the walkthrough as a numbered list of steps, each a function that drives the app through
 * simulated input and checks what comes of it. Actions queue their input with the simulator and
 * then run frames through the pump, so the app moves on only while a step is acting or waiting. A
 * check that does not hold throws, which unwinds the step's body back to Step, where the outcome
 * is recorded. The recorded results in turn decide whether the next step runs at all. What a step
 * says is flushed line by line, so the output is up to date whenever the watchers are called.
 */
#include "apps/quillora/step_runner.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "scenes/scene_lookup.h"

namespace quillora {
namespace {

// Ends a step; never leaves the runner.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An empty list reads "none", so a failure message still says something when no panel is shown.
std::string Listed(const std::vector<std::string>& names) {
    return names.empty() ? "none" : fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

StepRunner::StepRunner(FramePump& pump, PanelJournal& journal, std::ostream& out,
                       int framesPerSecond)
    : _pump(pump), _journal(journal), _out(out), _framesPerSecond(framesPerSecond) {}

// The number counts the results so far, skipped steps included. After one result that is not a
// pass, all later bodies are passed over, because a skipped result also keeps AllPassed false.
void StepRunner::Step(const std::string& title, const std::function<void()>& body) {
    const int number = static_cast<int>(_results.size()) + 1;
    if (!AllPassed()) {
        End({title, Result::Outcome::Skipped, ""});
        return;
    }
    _out << fmt::format("\n{}. {}\n", number, title);
    if (_began) _began();
    try {
        body();
        _out.flush();
        End({title, Result::Outcome::Passed, ""});
    } catch (const StepFailed& failure) {
        _out << "  FAILED: " << failure.what() << '\n';
        _out.flush();
        End({title, Result::Outcome::Failed, failure.what()});
    }
}

// The result is stored before the watcher is called, so Results() already holds it by then.
void StepRunner::End(Result result) {
    _results.push_back(std::move(result));
    if (_ended) _ended(_results.back());
}

// True while there are no results yet, which is what lets the first step run.
bool StepRunner::AllPassed() const {
    for (const auto& result : _results) {
        if (result.outcome != Result::Outcome::Passed) return false;
    }
    return true;
}

void StepRunner::Tap(const std::string& path, float settleSeconds) {
    if (!scenes::FindControl(path)) Fail("there is no control " + path);
    // The panel is the part before the first slash: "Login/SignIn" belongs to "Login". A path
    // without a slash is taken whole as the panel's name.
    const std::string panel = path.substr(0, path.find('/'));
    const auto shown = _journal.ShownNow();
    if (std::find(shown.begin(), shown.end(), panel) == shown.end()) {
        Fail(fmt::format("{} is on a hidden panel (shown: {})", path, Listed(shown)));
    }
    TapAt(scenes::TapPoint(path), path, settleSeconds);
}

// There is no path to look a panel up by here, so being active in the hierarchy stands in for the
// hidden-panel check that Tap makes.
void StepRunner::TapOn(const engine::Object& control, const std::string& name,
                       float settleSeconds) {
    if (!control.ActiveInHierarchy()) Fail(name + " is not on the screen");
    TapAt(scenes::TapPoint(&control), name, settleSeconds);
}

void StepRunner::TapAt(glm::vec2 point, const std::string& name, float settleSeconds) {
    if (_typedSinceTap && _beforeSubmit) _beforeSubmit(name);
    // Cleared before the tap, so the hook runs once for a stretch of typing, however many fields
    // were filled.
    _typedSinceTap = false;
    Say("tap " + name);
    engine::InputSimulator::Tap(point);
    // The frames of the queued input are added to the settling time, so a settle of 0 still plays
    // the tap itself.
    _pump.RunFrames(engine::InputSimulator::PendingFrames() + Frames(settleSeconds));
}

void StepRunner::Type(const std::string& path, const std::string& text, bool secret) {
    if (!scenes::Control<engine::InputField>(path)) Fail("there is no text field " + path);
    Say(secret ? fmt::format("type {} characters into {}", text.size(), path)
               : fmt::format("type \"{}\" into {}", text, path));
    scenes::EnterText(path, text);
    // Only Type sets this; text sent through TypeOnKeyboard does not lead to the before-submit
    // hook.
    _typedSinceTap = true;
    _pump.RunFrames(engine::InputSimulator::PendingFrames() + 1);
    // Reads the field back, so text the field altered or cut ends the step here. For a secret the
    // message gives neither text.
    if (TextOf(path) != text) {
        Fail(secret ? path + " does not hold what was typed"
                    : fmt::format("{} holds \"{}\", not \"{}\"", path, TextOf(path), text));
    }
}

void StepRunner::TypeOnKeyboard(const std::string& text) {
    Say(fmt::format("type \"{}\" on the keyboard, then Done", text));
    engine::InputSimulator::TypeText(text);
    engine::InputSimulator::SubmitKeyboard();
    _pump.RunFrames(engine::InputSimulator::PendingFrames() + 1);
}

void StepRunner::WaitFor(const std::string& what, const std::function<bool()>& condition,
                         float maxSeconds) {
    const int frames = Frames(maxSeconds);
    if (!_pump.RunUntil(condition, frames)) {
        Fail(fmt::format("{}: still not so after {} frames ({:.0f} s)", what, frames, maxSeconds));
    }
}

void StepRunner::ExpectShown(const std::vector<std::string>& panels, float maxSeconds) {
    const int frames = Frames(maxSeconds);
    // Whole lists are compared, so an extra panel or a different order keeps it waiting.
    if (!_pump.RunUntil([&] { return _journal.ShownNow() == panels; }, frames)) {
        Fail(fmt::format("expected the panels {} shown, but after {} frames they are {}",
                         Listed(panels), frames, Listed(_journal.ShownNow())));
    }
    Say("shown now: " + Listed(panels));
}

void StepRunner::Check(bool holds, const std::string& failure) {
    if (!holds) Fail(failure);
}

std::string StepRunner::TextOf(const std::string& path) {
    // A field is tried before a label, so a path with both gives what the field holds.
    if (auto* field = scenes::Control<engine::InputField>(path)) return field->GetText();
    if (auto* label = scenes::Control<engine::Text>(path)) return label->GetText();
    Fail("there is no text on " + path);
}

void StepRunner::Say(const std::string& line) {
    _out << "  " << line << '\n';
    _out.flush();
}

int StepRunner::Frames(float seconds) const {
    // Rounded to the nearest frame: 0.09 s at 30 frames a second is 2.7, so 3 frames.
    return static_cast<int>(std::lround(seconds * static_cast<float>(_framesPerSecond)));
}

void StepRunner::Fail(const std::string& failure) {
    throw StepFailed(failure);
}

}  // namespace quillora
