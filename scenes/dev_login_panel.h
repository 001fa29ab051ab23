#pragma once
// The development identity provider's login page, the desktop's stand-in for
// the social network's own: it asks which account a "Facebook" login goes on
// as, suggesting this device's identity, with "Continue as <name>" and a way
// back out. It asks only while the development login is in force and no
// caller named an account (see platform/social).
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/object.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "platform/social/dev_identity_login.h"

namespace quillora::scenes {

class DevLoginConsent : public engine::Behaviour {
  public:
    void Continue();
    void Cancel();

    void SetInputName(engine::InputField* field) { _inputName = field; }
    void SetContinueLabel(engine::Text* label) { _continueLabel = label; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    void Ask(const std::string& suggested, social::DevIdentityLogin::ConsentAnswer answer);
    void Answer(std::optional<std::string> account);
    void UpdateLabel();

    engine::WeakRef<engine::InputField> _inputName;
    engine::WeakRef<engine::Text> _continueLabel;
    social::DevIdentityLogin::ConsentAnswer _answer;  // of the question on screen
    engine::ScopedConnection _nameSubscription;
};

// Adds the page to the root canvas `root` as the panel "DevLogin".
void BuildDevLogin(engine::Object* root);

// The label of the buttons that start a "Facebook" login.
std::string FacebookButtonLabel();

}  // namespace quillora::scenes
