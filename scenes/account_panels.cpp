/*
 * Builds the account screens in code. For each panel a builder adds the screen script first, then
 * makes the controls and hands the script the fields and labels it works with. BuildAccountPanels
 * makes a panel, fills it and registers its view with the navigator, one after another in drawing
 * order. Form actions are bound to the panel's own script, while moves between panels go to the
 * shared ViewAccountManager. The buttons hold both kinds of target weakly, so a click after the
 * target is gone does nothing.
 */
#include "scenes/account_panels.h"

#include "quillora/accounts/account_deleted.h"
#include "quillora/accounts/create_account_view.h"
#include "quillora/accounts/delete_account.h"
#include "quillora/accounts/log_out_view.h"
#include "quillora/accounts/login_view.h"
#include "quillora/accounts/my_account_view.h"
#include "scenes/controls.h"
#include "scenes/dev_login_panel.h"

namespace quillora::scenes {
namespace {

using engine::ContentType;

// Rows step by 140 units, a kRow height of 110 and a gap of 30, so row 2 starts at 420 + 140 =
// 560. Row 1 leaves 30 units under the subtitle, which ends at 310 + 80 = 390.
constexpr Slot kRow1{420.0f, kContentWidth, kRow};
constexpr Slot kRow2{560.0f, kContentWidth, kRow};
constexpr Slot kRow3{700.0f, kContentWidth, kRow};
constexpr Slot kRow4{840.0f, kContentWidth, kRow};
constexpr Slot kRow5{980.0f, kContentWidth, kRow};
constexpr Slot kRow6{1120.0f, kContentWidth, kRow};
constexpr Slot kRow7{1260.0f, kContentWidth, kRow};
constexpr Slot kRow8{1400.0f, kContentWidth, kRow};
// Row 8 ends at 1400 + 110 = 1510, so a form that fills all eight rows still has room for a
// message 20 units below it.
constexpr Slot kStatus{1530.0f, kContentWidth, 70.0f};

// White at half opacity, for placeholders on fields with the kDark background.
constexpr engine::Color kDarkHint{1.0f, 1.0f, 1.0f, 0.5f};

// The `true` is `slides`: account panels come in from the right and leave the same way.
const PanelSettings kLightPanel{engine::Color::White(), true};
const PanelSettings kDarkPanel{kDark, true};

// Uses all eight rows, so its message goes into kStatus. The script is added before the controls
// because the setters and the button bindings need its pointer.
void BuildCreateAccount(engine::Object* panel, ViewAccountManager* views) {
    auto* screen = panel->AddComponent<CreateAccountView>();
    MakeLabel(panel, "Title", "Create an account", kTitle);
    MakeLabel(panel, "Subtitle", "Keep your books and share them", kSubtitle, kQuiet);
    screen->SetInputName(MakeInputField(panel, "Name", "Name", kRow1, ContentType::Name));
    screen->SetInputEmail(
        MakeInputField(panel, "Email", "E-mail", kRow2, ContentType::EmailAddress));
    screen->SetInputPassword(MakeInputField(panel, "Password", "Password (6 characters or more)",
                                            kRow3, ContentType::Password));
    // MakeToggle returns the check box and its text separately, and the script is given both.
    auto terms =
        MakeToggle(panel, "Terms", "I accept the terms of use and the privacy policy", kRow4);
    screen->SetToggle(terms.toggle);
    screen->SetToggleText(terms.label);
    MakeButton(panel, "Create", "Create account", kRow5,
               Calls(screen, &CreateAccountView::TryCreateAccount));
    MakeButton(panel, "Facebook", FacebookButtonLabel(), kRow6,
               Calls(screen, &CreateAccountView::TryFacebookLogin), kFacebookBlue);
    // Login is a later panel and is drawn over this one, so this form is not hidden first.
    MakeButton(panel, "SignIn", "I have an account: sign in", kRow7,
               Calls(views, &ViewAccountManager::ShowLoginView), kQuiet);
    MakeButton(panel, "Later", "Not now", kRow8,
               Calls(views, &ViewAccountManager::HideCreateAccountView), kQuiet);
    screen->SetStatusText(MakeLabel(panel, "Status", "", kStatus, kDanger));
}

// With only two fields, the message fits in row 3, between the fields and the button. Row 6 stays
// empty to set Back apart.
void BuildLogin(engine::Object* panel, ViewAccountManager* views) {
    auto* screen = panel->AddComponent<LoginView>();
    MakeLabel(panel, "Title", "Sign in", kTitle);
    screen->SetInputEmail(
        MakeInputField(panel, "Email", "E-mail", kRow1, ContentType::EmailAddress));
    screen->SetInputPassword(
        MakeInputField(panel, "Password", "Password", kRow2, ContentType::Password));
    screen->SetStatusText(MakeLabel(panel, "Status", "", kRow3, kDanger));
    MakeButton(panel, "SignIn", "Sign in", kRow4, Calls(screen, &LoginView::TrySignInAccount));
    MakeButton(panel, "Facebook", FacebookButtonLabel(), kRow5,
               Calls(screen, &LoginView::TryFacebookLogin), kFacebookBlue);
    MakeButton(panel, "Back", "Back", kRow7, Calls(views, &ViewAccountManager::HideLoginView),
               kQuiet);
}

void BuildMyAccount(engine::Object* panel, ViewAccountManager* views) {
    auto* screen = panel->AddComponent<MyAccountView>();
    MakeLabel(panel, "Title", "My account", kTitle);
    // Starts empty in the subtitle's slot; the script holds the label to write the text.
    screen->SetBookCount(MakeLabel(panel, "BookCount", "", kSubtitle, kQuiet));
    screen->SetInputName(MakeInputField(panel, "Name", "Name", kRow1, ContentType::Name));
    screen->SetInputEmail(
        MakeInputField(panel, "Email", "E-mail", kRow2, ContentType::EmailAddress));
    screen->SetInputPassword(
        MakeInputField(panel, "Password", "New password", kRow3, ContentType::Password));
    MakeButton(panel, "Edit", "Edit name", kRow4, Calls(screen, &MyAccountView::ChangeInfo),
               kQuiet);
    MakeButton(panel, "Save", "Save changes", kRow5, Calls(screen, &MyAccountView::SaveChanges));
    // Bound to the navigator, unlike Edit, Save and Delete: the click asks for the log-out panel.
    MakeButton(panel, "LogOut", "Log out", kRow6, Calls(views, &ViewAccountManager::ShowLogOutView),
               kQuiet);
    MakeButton(panel, "Delete", "Delete account", kRow7,
               Calls(screen, &MyAccountView::TryDeleteAccount), kDanger);
    MakeButton(panel, "Back", "Back", kRow8, Calls(views, &ViewAccountManager::HideMyAccountView),
               kQuiet);
}

// The panel is dark, so its labels are given white in place of MakeLabel's default black, and its
// fields take kDark as their background.
void BuildDeleteAccount(engine::Object* panel, ViewAccountManager* views) {
    auto* screen = panel->AddComponent<DeleteAccount>();
    auto* title = MakeLabel(panel, "Title", "Delete account", kTitle, engine::Color::White());
    MakeLabel(panel, "Subtitle", "Sign in again to confirm", kSubtitle, engine::Color::White());
    auto* email = MakeInputField(panel, "Email", "E-mail", kRow1, ContentType::EmailAddress, kDark);
    auto* password =
        MakeInputField(panel, "Password", "Password", kRow2, ContentType::Password, kDark);
    for (auto* field : {email, password}) field->Placeholder()->SetColor(kDarkHint);
    screen->SetInputEmail(email);
    screen->SetInputPassword(password);
    // The pointer is kept for the listener below, which finds the button's text through the child
    // name "Label" that MakeButton gives it. The two names must stay the same.
    auto* signIn = MakeButton(panel, "SignIn", "Sign in and delete", kRow4,
                              Calls(screen, &DeleteAccount::TrySignInAccount), kDanger);
    // The same re-sign-in confirms an account change the service wants it for.
    screen->OnPurposeChanged().AddListener(
        [title = engine::WeakRef(title),
         label = engine::WeakRef(
             signIn->GetObject()->FindChild("Label")->GetComponent<engine::Text>())](bool change) {
            // `change` is true when the sign-in confirms an account change and false when it
            // confirms a deletion. Each text is locked on its own, so losing one does not stop the
            // other from being updated.
            if (auto* text = title.Lock())
                text->SetText(change ? "Save changes" : "Delete account");
            if (auto* text = label.Lock()) {
                text->SetText(change ? "Sign in and save" : "Sign in and delete");
            }
        });
    MakeButton(panel, "Facebook", FacebookButtonLabel(), kRow5,
               Calls(screen, &DeleteAccount::TryFacebookLogin), kFacebookBlue);
    MakeButton(panel, "Cancel", "Cancel", kRow7,
               Calls(views, &ViewAccountManager::HideDeleteAccount), kQuiet);
}

// The log-out and account-deleted panels: a message, a Facebook login, and a
// way back into e-mail sign-in.
template <typename Screen>
void BuildSignedOut(engine::Object* panel, ViewAccountManager* views, const char* title,
                    const char* subtitle) {
    // `Screen` must itself declare `void TryFacebookLogin()`. Calls deduces one type from both of
    // its arguments, so a member inherited from a base would not compile.
    auto* screen = panel->AddComponent<Screen>();
    MakeLabel(panel, "Title", title, kTitle);
    MakeLabel(panel, "Subtitle", subtitle, kSubtitle, kQuiet);
    MakeButton(panel, "Facebook", FacebookButtonLabel(), kRow4,
               Calls(screen, &Screen::TryFacebookLogin), kFacebookBlue);
    // Calls binds a single operation, and this click needs several in a fixed order, so it has its
    // own lambda with one weak reference for them all.
    MakeButton(panel, "SignIn", "Sign in with e-mail", kRow5, [views = engine::WeakRef(views)] {
        auto* navigator = views.Lock();
        if (!navigator) return;
        // Create-account stays where it is: hiding it first would leave it
        // sliding out, and a show of a panel still shown does nothing.
        navigator->HideLogOutView();
        // The same lambda serves the log-out and the account-deleted panel, so it hides both
        // without asking which one is open.
        navigator->HideAccountDeletedView();
        navigator->HideMyAccountView();
        navigator->ShowCreateAccountView();
        // Login comes last, over create-account, so that form is there when login is closed.
        navigator->ShowLoginView();
    });
    MakeButton(panel, "Close", "Close", kRow7, Calls(views, &ViewAccountManager::HideAllView),
               kQuiet);
}

}  // namespace

// `views` must not be null, as the setters are called on it directly. Each panel gets its script
// and controls before the navigator receives it.
void BuildAccountPanels(engine::Object* root, ViewAccountManager* views) {
    // Later panels are drawn over earlier ones: login over create-account,
    // the delete and signed-out panels over my-account.
    UIView* view = MakePanel(root, "CreateAccount", kLightPanel);
    BuildCreateAccount(view->GetObject(), views);
    views->SetCreateAccount(view);
    view = MakePanel(root, "Login", kLightPanel);
    BuildLogin(view->GetObject(), views);
    views->SetLogin(view);
    view = MakePanel(root, "MyAccount", kLightPanel);
    BuildMyAccount(view->GetObject(), views);
    views->SetMyAccount(view);
    // The one dark account panel, which sets the delete confirmation apart from the others.
    view = MakePanel(root, "DeleteAccount", kDarkPanel);
    BuildDeleteAccount(view->GetObject(), views);
    views->SetDeleteAccount(view);
    view = MakePanel(root, "LogOut", kLightPanel);
    // Both signed-out panels come from one template and differ only in script type and wording.
    BuildSignedOut<LogOutView>(view->GetObject(), views, "You are signed out",
                               "Sign in to see your books");
    views->SetLogOut(view);
    view = MakePanel(root, "AccountDeleted", kLightPanel);
    BuildSignedOut<AccountDeleted>(view->GetObject(), views, "Your account was deleted",
                                   "You can make a new one any time");
    views->SetAccountDeleted(view);
}

}  // namespace quillora::scenes
