#pragma once
// The demo's steps, each acting as a user would: taps on the controls of the
// shown panels and text typed into the on-screen keyboard, then waits (in
// frames, capped) for what a user would see. A step stops at its first
// failed check and the steps after it are skipped.
//
//     steps.Step("Sign-in", [&] {
//         steps.Type("Login/Email", "rosa@example.test");
//         steps.Tap("Login/SignIn");
//         steps.ExpectShown({"Menu"});
//     });
#include <functional>
#include <glm/vec2.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "apps/quillora/frame_pump.h"
#include "apps/quillora/panel_journal.h"
#include "platform/engine/object.h"

namespace quillora {

class StepRunner {
  public:
    struct Result {
        std::string title;
        enum class Outcome { Passed, Failed, Skipped } outcome;
        std::string failure;
    };

    StepRunner(FramePump& pump, PanelJournal& journal, std::ostream& out, int framesPerSecond);

    void Step(const std::string& title, const std::function<void()>& body);
    const std::vector<Result>& Results() const { return _results; }
    bool AllPassed() const;

    // Inside a step. Each failure ends the step with its message.
    // `settleSeconds`: frame time run after the tap; 0 to watch what the tap starts.
    void Tap(const std::string& path, float settleSeconds = kSettleSeconds);
    // A control that no path names alone (a grid's cells share their name),
    // printed as `name`.
    void TapOn(const engine::Object& control, const std::string& name,
               float settleSeconds = kSettleSeconds);
    // `secret`: the text is a password and is never printed.
    void Type(const std::string& path, const std::string& text, bool secret = false);
    // Into the on-screen keyboard a tap has opened, then Done.
    void TypeOnKeyboard(const std::string& text);
    void WaitFor(const std::string& what, const std::function<bool()>& condition,
                 float maxSeconds = kPatienceSeconds);
    // Waits until exactly these panels are shown (drawing order).
    void ExpectShown(const std::vector<std::string>& panels, float maxSeconds = kPatienceSeconds);
    void Check(bool holds, const std::string& failure);
    // Called with the control's path when a tap follows typing (a form about
    // to be sent), before the tap.
    void SetBeforeSubmit(std::function<void(const std::string& path)> beforeSubmit) {
        _beforeSubmit = std::move(beforeSubmit);
    }
    // Called as each step begins (after its heading is printed) and once it
    // has ended, passed, failed or skipped (a skipped one never began).
    void SetStepWatch(std::function<void()> began, std::function<void(const Result&)> ended) {
        _began = std::move(began);
        _ended = std::move(ended);
    }
    // The text of a label or a field.
    std::string TextOf(const std::string& path);
    void Say(const std::string& line);

    // Frame time that covers a button's punch before its click and a panel's slide.
    static constexpr float kSettleSeconds = 1.0f;
    static constexpr float kPatienceSeconds = 30.0f;

  private:
    void TapAt(glm::vec2 point, const std::string& name, float settleSeconds);
    void End(Result result);
    int Frames(float seconds) const;
    [[noreturn]] void Fail(const std::string& failure);

    FramePump& _pump;
    PanelJournal& _journal;
    std::ostream& _out;
    int _framesPerSecond;
    std::vector<Result> _results;
    std::function<void(const std::string&)> _beforeSubmit;
    std::function<void()> _began;
    std::function<void(const Result&)> _ended;
    bool _typedSinceTap = false;
};

}  // namespace quillora
