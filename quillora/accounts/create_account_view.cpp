/*
 * Carries a try from the panel's fields to AuthManager. Start connects the events: showing the
 * panel empties it, and touching a field or switching the toggle takes the red off. Each try reads
 * the fields, marks what fails and sends a request only when nothing did. The answer comes later,
 * through the callback that SignInResultHandler builds around the fields and the status line.
 */
#include "quillora/accounts/create_account_view.h"

#include <string>

#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "quillora/accounts/account_result.h"
#include "quillora/accounts/field_look.h"
#include "quillora/accounts/input_text_validation.h"
#include "quillora/ui/ui_view.h"

namespace quillora {
namespace {

constexpr engine::Color kToggleLabel{23 / 255.0f, 119 / 255.0f, 241 / 255.0f, 1.0f};
constexpr engine::Color kToggleGraphic = engine::Color::Black();
constexpr engine::Color kWrong{1, 0, 0, 1};

// A field that is unset or gone reads as empty, which then fails its check like an empty entry.
std::string TextOf(const engine::WeakRef<engine::InputField>& field) {
    auto* input = field.Lock();
    return input ? input->GetText() : std::string();
}

}  // namespace

void CreateAccountView::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] { OnShow(); });
    }
    // Slots follow the field order, and a null field still uses one (an empty connection). A
    // fourth field needs a larger _touchSubscriptions.
    int i = 0;
    for (auto* field : {_inputName.Lock(), _inputEmail.Lock(), _inputPassword.Lock()}) {
        _touchSubscriptions[i++] = RestoreLookOnTouch(field, kNormalLook);
    }
    if (auto* toggle = _toggle.Lock()) {
        _toggleSubscription = toggle->OnValueChanged().Connect([this](bool) { OnToggleChanged(); });
    }
}

void CreateAccountView::OnShow() {
    ClearStatus(_statusText.Lock());
    for (auto* field : {_inputName.Lock(), _inputEmail.Lock(), _inputPassword.Lock()}) {
        ResetField(field, kNormalLook);
    }
}

void CreateAccountView::TryCreateAccount() {
    ClearStatus(_statusText.Lock());
    const std::string name = TextOf(_inputName);
    const std::string email = TextOf(_inputEmail);
    const std::string password = TextOf(_inputPassword);
    // A flag rather than an early return, so one try marks everything: an empty name and a
    // 5-letter password both turn red together.
    bool valid = true;
    if (!InputTextValidation::IsValidName(name)) {
        SetLook(_inputName.Lock(), kWrongLook);
        valid = false;
    }
    if (!InputTextValidation::IsValidEmail(email)) {
        SetLook(_inputEmail.Lock(), kWrongLook);
        valid = false;
    }
    // Blank covers short passwords too, not just empty ones: "abcde" is refused here, "abcdef"
    // scores VeryStrong.
    if (InputTextValidation::CheckPasswordStrength(password) ==
        InputTextValidation::PasswordScore::Blank) {
        SetLook(_inputPassword.Lock(), kWrongLook);
        valid = false;
    }
    auto* toggle = _toggle.Lock();
    // A missing toggle counts as off, so consent can't be skipped by leaving it out of the design.
    if (!toggle || !toggle->IsOn()) {
        MarkToggleWrong();
        valid = false;
    }
    if (!valid) return;
    AuthManager::RegistNewUser(name, email, password,
                               SignInResultHandler(_inputEmail, _inputPassword, _statusText));
}

// The text fields go unchecked because this login doesn't read them; the toggle is still required.
void CreateAccountView::TryFacebookLogin() {
    auto* toggle = _toggle.Lock();
    if (!toggle || !toggle->IsOn()) {
        MarkToggleWrong();
        return;
    }
    ClearStatus(_statusText.Lock());
    AuthManager::FacebookLogin(SignInResultHandler(_inputEmail, _inputPassword, _statusText));
}

void CreateAccountView::MarkToggleWrong() {
    if (auto* label = _toggleText.Lock()) label->SetColor(kWrong);
    if (auto* toggle = _toggle.Lock()) {
        if (auto* graphic = toggle->GetGraphic()) graphic->SetColor(kWrong);
    }
}

// Runs on switching either way, so turning the toggle off also clears the red until the next try.
void CreateAccountView::OnToggleChanged() {
    if (auto* label = _toggleText.Lock()) label->SetColor(kToggleLabel);
    if (auto* toggle = _toggle.Lock()) {
        if (auto* graphic = toggle->GetGraphic()) graphic->SetColor(kToggleGraphic);
    }
}

}  // namespace quillora
