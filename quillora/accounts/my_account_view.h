#pragma once
// The my-account panel: the signed-in user's name, e-mail and a masked
// password, the number of albums in the library, editing and deletion.
//
// The password field shows a mask, never the password. The panel passes a
// password on only when the user typed one since the field was filled;
// otherwise it passes "" (keep the password), so the mask can never become the
// account's password, even when it is saved unchanged. Touching the masked
// field empties it for typing; leaving it empty puts the mask back.
//
// A save is checked before it is sent (a new password needs six characters)
// and its answer is shown: a refused e-mail or password is marked wrong and
// keeps what the user typed, so neither the mask nor the old e-mail suggests
// it was saved. A change refused for want of a recent sign-in goes through
// the re-sign-in panel and is then applied.
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/event.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"

namespace quillora {

class MyAccountView : public engine::Behaviour {
  public:
    static constexpr const char* kPasswordMask = "**********";

    // Makes the name editable.
    void ChangeInfo();
    void SaveChanges();
    void TryDeleteAccount();

    // Settings of the screen design.
    void SetInputName(engine::InputField* field) { _inputName = field; }
    void SetInputEmail(engine::InputField* field) { _inputEmail = field; }
    void SetInputPassword(engine::InputField* field) { _inputPassword = field; }
    void SetBookCount(engine::Text* label) { _bookCount = label; }

  protected:
    void Start() override;

  private:
    void OnShow();
    void OnHide();
    // The signed-in user's values and the mask.
    void Fill();
    void SetNameReadOnly(bool readOnly) const;
    void SetLooks() const;
    void OnPasswordTouched();
    void OnPasswordEdited();
    void Apply(const std::string& email, const std::string& name, const std::string& password);
    void ShowOutcome(const AuthManager::UserInfoUpdate& update);

    engine::WeakRef<engine::InputField> _inputName;
    engine::WeakRef<engine::InputField> _inputEmail;
    engine::WeakRef<engine::InputField> _inputPassword;
    engine::WeakRef<engine::Text> _bookCount;
    bool _passwordTyped = false;
    engine::ScopedConnection _showSubscription;
    engine::ScopedConnection _hideSubscription;
    engine::ScopedConnection _passwordSubscriptions[3];
    engine::ScopedConnection _touchSubscriptions[2];
};

}  // namespace quillora
