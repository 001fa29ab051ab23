/*
 * Runs the my-account panel around one flag, _passwordTyped, which tells a typed password from the
 * mask. Showing fills the fields from AuthManager and lowers the flag; a change in the password
 * field raises it; hiding empties everything. SaveChanges reads the fields once and hands the
 * values to Apply, whose answer goes to ShowOutcome and, if a recent sign-in is needed, back to
 * Apply through the re-sign-in panel. Text that the panel writes itself must go in without
 * notification, or the mask would count as typed.
 */
#include "quillora/accounts/my_account_view.h"

#include <fmt/format.h>

#include "platform/engine/ui/input_field.h"
#include "platform/engine/ui/text.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/field_look.h"
#include "quillora/accounts/input_text_validation.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/albums/album_manager.h"
#include "quillora/ui/ui_view.h"

namespace quillora {

// The handlers go to the fields already set at this point; a field set later gets no mask or look
// handling.
void MyAccountView::Start() {
    if (auto* view = GetComponent<UIView>()) {
        _showSubscription = view->OnShow().Connect([this] { OnShow(); });
        _hideSubscription = view->OnHide().Connect([this] { OnHide(); });
    }
    if (auto* password = _inputPassword.Lock()) {
        _passwordSubscriptions[0] = password->OnPointerPressed().Connect(
            [this](engine::PointerEventData&) { OnPasswordTouched(); });
        _passwordSubscriptions[1] = password->OnValueChanged().Connect(
            [this](const std::string&) { _passwordTyped = true; });
        _passwordSubscriptions[2] =
            password->OnEndEdit().Connect([this](const std::string&) { OnPasswordEdited(); });
    }
    _touchSubscriptions[0] = RestoreLookOnTouch(_inputEmail.Lock(), kNormalLook);
    _touchSubscriptions[1] = RestoreLookOnTouch(_inputPassword.Lock(), kNormalLook);
    SetNameReadOnly(true);
}

void MyAccountView::OnShow() {
    Fill();
    SetNameReadOnly(true);
    SetLooks();
    if (auto* count = _bookCount.Lock()) {
        auto* albums = AlbumManager::Instance();
        count->SetText(fmt::format("Quilloras: {0}", albums ? albums->AlbumsCount() : 0));
    }
}

void MyAccountView::OnHide() {
    // Empties the fields so that a typed but unsaved password does not stay in a hidden panel; the
    // next OnShow fills them again.
    for (auto* field : {_inputName.Lock(), _inputEmail.Lock(), _inputPassword.Lock()}) {
        if (field) field->SetTextWithoutNotify("");
    }
    _passwordTyped = false;
    SetNameReadOnly(true);
    SetLooks();
}

void MyAccountView::ChangeInfo() {
    SetNameReadOnly(false);
}

void MyAccountView::SaveChanges() {
    SetNameReadOnly(true);
    auto text = [](const engine::WeakRef<engine::InputField>& field) {
        auto* input = field.Lock();
        return input ? input->GetText() : std::string();
    };
    // The flag decides, not the text: with the mask untouched this is "", while ten typed
    // asterisks would be passed on as a real password.
    const std::string password = _passwordTyped ? text(_inputPassword) : std::string();
    // The service would refuse it as weak; say so before anything is sent.
    if (!password.empty() && InputTextValidation::CheckPasswordStrength(password) ==
                                 InputTextValidation::PasswordScore::Blank) {
        // Returning here holds back the name and e-mail too, so a save is sent whole or not at
        // all. The flag stays up, and the typed text can be corrected and saved again.
        SetLook(_inputPassword.Lock(), kWrongLook);
        return;
    }
    Apply(text(_inputEmail), text(_inputName), password);
}

void MyAccountView::Apply(const std::string& email, const std::string& name,
                          const std::string& password) {
    // The answer may come after the panel is gone, hence the weak reference. The values are
    // captured because the fields can't be read again for the retry: ShowOutcome rewrites the
    // name, and hiding the panel empties all three.
    AuthManager::UpdateUserInfo(email, name, password,
                                [self = engine::WeakRef(this), email, name,
                                 password](const AuthManager::UserInfoUpdate& update) {
                                    auto* view = self.Lock();
                                    if (!view) return;
                                    view->ShowOutcome(update);
                                    // The outcome is shown before this test, so the parts that
                                    // were accepted appear at once even when another part waits
                                    // for the sign-in. The retry sends all three values again, and
                                    // may itself end here once more.
                                    if (!update.NeedsRecentLogin()) return;
                                    if (auto* views = ViewAccountManager::Instance()) {
                                        views->ShowReSignInForChange([self, email, name, password] {
                                            if (auto* again = self.Lock())
                                                again->Apply(email, name, password);
                                        });
                                    }
                                });
}

void MyAccountView::ShowOutcome(const AuthManager::UserInfoUpdate& update) {
    auto* name = _inputName.Lock();
    auto* email = _inputEmail.Lock();
    auto* password = _inputPassword.Lock();
    if (name) name->SetTextWithoutNotify(AuthManager::UserName());
    // A change waiting for a recent sign-in is not wrong: it keeps its text unmarked.
    auto refused = [](const std::optional<AuthError>& change) {
        // An empty optional means no error, so it is not a refusal; the comparison with the enum
        // value is reached only when there is an error.
        return change && change != AuthError::RequiresRecentLogin;
    };
    if (!update.email) {
        if (email) email->SetTextWithoutNotify(AuthManager::UserEmail());
    } else if (refused(update.email)) {
        SetLook(email, kWrongLook);
    }
    if (!update.password) {
        if (password) password->SetTextWithoutNotify(kPasswordMask);
        // Lowered together with the mask's return: a second save then passes "" instead of sending
        // the mask. After a refusal the flag stays up, so the typed password is sent again.
        _passwordTyped = false;
    } else if (refused(update.password)) {
        SetLook(password, kWrongLook);
    }
}

void MyAccountView::TryDeleteAccount() {
    // Captures nothing of this panel, so the answer can still open the next panel when this one is
    // gone. Every failure, whatever its cause, leads to the re-sign-in panel.
    AuthManager::DeleteAccount([](bool success) {
        auto* views = ViewAccountManager::Instance();
        if (!views) return;
        if (success) {
            views->ShowAccountDeletedView();
        } else {
            // The service wants a recent sign-in before it deletes.
            views->ShowDeleteAccount();
        }
    });
}

void MyAccountView::Fill() {
    if (auto* name = _inputName.Lock()) name->SetTextWithoutNotify(AuthManager::UserName());
    if (auto* email = _inputEmail.Lock()) email->SetTextWithoutNotify(AuthManager::UserEmail());
    if (auto* password = _inputPassword.Lock()) password->SetTextWithoutNotify(kPasswordMask);
    _passwordTyped = false;
}

void MyAccountView::SetNameReadOnly(bool readOnly) const {
    if (auto* name = _inputName.Lock()) name->SetReadOnly(readOnly);
}

void MyAccountView::SetLooks() const {
    for (auto* field : {_inputName.Lock(), _inputEmail.Lock(), _inputPassword.Lock()}) {
        SetLook(field, kNormalLook);
    }
}

void MyAccountView::OnPasswordTouched() {
    auto* password = _inputPassword.Lock();
    // Only the mask is emptied. Once something is typed, touching the field again, to move the
    // cursor for instance, keeps the text.
    if (password && !_passwordTyped) password->SetTextWithoutNotify("");
}

void MyAccountView::OnPasswordEdited() {
    auto* password = _inputPassword.Lock();
    // An edit that ends empty typed nothing: the password stays.
    if (password && password->GetText().empty()) {
        password->SetTextWithoutNotify(kPasswordMask);
        // Typing "a" and deleting it raised the flag twice; without this line the next save would
        // take the restored mask for a typed password.
        _passwordTyped = false;
    }
}

}  // namespace quillora
