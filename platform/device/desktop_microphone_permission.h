#pragma once
// The desktop device profile's microphone permission. The user's answer is a
// setting of the profile (granted unless told otherwise) and arrives through
// the main-thread queue, as a phone's dialog answers after the call. Tests may
// hold the answers back and release them when they choose.
#include <memory>
#include <string>
#include <vector>

#include "platform/device/microphone_permission.h"

namespace device {

class DesktopMicrophonePermission : public MicrophonePermission {
  public:
    bool IsAuthorized() const override { return _state->authorized; }
    void Request(const std::string& permission, Answer answer) override;

    // What the user answers to the next questions.
    void SetGrants(bool grants) { _state->grants = grants; }
    // Held answers wait for AnswerPending(); otherwise they are posted at once.
    void SetHoldAnswers(bool hold) { _hold = hold; }
    // Posts the held answers, in the order they were asked.
    void AnswerPending();
    // As if the user changed it in the device's settings.
    void SetAuthorized(bool authorized) { _state->authorized = authorized; }

    // Every permission asked for, in order.
    const std::vector<std::string>& Asked() const { return _asked; }

  private:
    void Post(Answer answer);

    // Shared with the posted answers, which may run after this object is replaced.
    struct State {
        bool authorized = false;
        bool grants = true;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
    bool _hold = false;
    std::vector<std::string> _asked;
    std::vector<Answer> _held;
};

}  // namespace device
