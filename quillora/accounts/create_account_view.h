#pragma once
// The create-account panel: a name, an e-mail, a password and a toggle that
// must be on (the user accepts the terms) before an account is made or a
// Facebook login starts here. Every check is made and marked before anything
// is decided; nothing that fails reaches the authentication service.
#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/weak_ref.h"

namespace quillora {

class CreateAccountView : public engine::Behaviour {
  public:
    void TryCreateAccount();
    void TryFacebookLogin();

    // Settings of the screen design.
    void SetInputName(engine::InputField* field) { _inputName = field; }
    void SetInputEmail(engine::InputField* field) { _inputEmail = field; }
    void SetInputPassword(engine::InputField* field) { _inputPassword = field; }
    void SetToggleText(engine::Text* label) { _toggleText = label; }
    void SetToggle(engine::Toggle* toggle) { _toggle = toggle; }
    // The line that tells failures no field can show; emptied when shown and at each try.
    void SetStatusText(engine::Text* label) { _statusText = label; }

  protected:
    void Start() override;

  private:
    void OnShow();
    void MarkToggleWrong();
    void OnToggleChanged();

    engine::WeakRef<engine::InputField> _inputName;
    engine::WeakRef<engine::InputField> _inputEmail;
    engine::WeakRef<engine::InputField> _inputPassword;
    engine::WeakRef<engine::Text> _toggleText;
    engine::WeakRef<engine::Toggle> _toggle;
    engine::WeakRef<engine::Text> _statusText;
    engine::ScopedConnection _showSubscription;
    engine::ScopedConnection _toggleSubscription;
    engine::ScopedConnection _touchSubscriptions[3];
};

}  // namespace quillora
