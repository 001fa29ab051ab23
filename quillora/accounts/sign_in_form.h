#pragma once
// The e-mail and password fields of a panel that signs in (the login panel,
// and the re-sign-in before a deletion): their looks, and the checks that keep
// a malformed e-mail or a blank password from being sent.
#include "platform/engine/event.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/weak_ref.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/field_look.h"

namespace quillora {

class SignInForm {
  public:
    explicit SignInForm(const FieldLook& normalLook) : _normalLook(normalLook) {}

    void SetInputEmail(engine::InputField* field) { _inputEmail = field; }
    void SetInputPassword(engine::InputField* field) { _inputPassword = field; }
    engine::WeakRef<engine::InputField> Email() const { return _inputEmail; }
    engine::WeakRef<engine::InputField> Password() const { return _inputPassword; }

    // From now on, touching a field gives it back the normal look.
    void RestoreLooksOnTouch();
    // Empties both fields and gives them the normal look.
    void Reset();
    // Marks what fails its check; signs in with `callback` when both pass.
    void TrySignIn(AuthManager::SignInCallback callback);

  private:
    FieldLook _normalLook;
    engine::WeakRef<engine::InputField> _inputEmail;
    engine::WeakRef<engine::InputField> _inputPassword;
    engine::ScopedConnection _touchSubscriptions[2];
};

}  // namespace quillora
