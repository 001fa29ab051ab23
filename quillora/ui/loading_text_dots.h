#pragma once
// Animated dots after a label's text: "Loading", "Loading.", "Loading..",
// "Loading...", and again, one step every 0.3 s. Works on the text label on
// its own object. Deactivating the object ends the animation and leaves the
// label as it was.
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class LoadingTextDots : public engine::Behaviour {
  public:
    LoadingTextDots();

    // Sets the label to `_defaultText` and starts the dots; a start while
    // they run starts them over.
    void StartLoadingText();
    // Sets the label to `_defaultText` and ends the dots.
    void StopLoadingText();

    void SetDefaultText(std::string text) { _defaultText = std::move(text); }

  private:
    engine::Routine Dots();
    void ShowDefaultText() const;

    std::string _defaultText = "Loading";
    engine::WeakRef<engine::Text> _text;
    engine::RoutineHandle _dotsRoutine;
};

}  // namespace quillora
