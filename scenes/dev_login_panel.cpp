/*
 * Puts the question of which account the development login goes on as on screen, and passes the
 * reply back through a callback. At start the page registers itself with the login service as its
 * consent prompt. A question fills in the suggested name, shows the panel and waits; Continue,
 * Cancel and the destruction of the page end it through Answer, which runs a stored callback at
 * most once.
 */
#include "scenes/dev_login_panel.h"

#include <utility>

#include "platform/social/social_login.h"
#include "quillora/ui/ui_view.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr Slot kName{420.0f, kContentWidth, kRow};
constexpr Slot kContinue{560.0f, kContentWidth, kRow};
constexpr Slot kCancel{700.0f, kContentWidth, kRow};

}  // namespace

void DevLoginConsent::Start() {
    if (auto* name = _inputName.Lock()) {
        _nameSubscription =
            name->OnValueChanged().Connect([this](const std::string&) { UpdateLabel(); });
    }
    auto login =
        std::dynamic_pointer_cast<social::DevIdentityLogin>(social::SocialLogin::Service());
    // The cast gives null when another kind of login service is in force; the page then registers
    // no prompt and is never asked.
    if (!login) return;
    // A page gone with its scene asks nothing: the login goes on as the suggestion.
    login->SetConsentPrompt(
        [page = engine::WeakRef(this)](const std::string& suggested,
                                       social::DevIdentityLogin::ConsentAnswer answer) {
            if (auto* consent = page.Lock()) {
                consent->Ask(suggested, std::move(answer));
            } else {
                answer(suggested);
            }
        });
}

void DevLoginConsent::OnDestroy() {
    Answer(std::nullopt);
}

void DevLoginConsent::Ask(const std::string& suggested,
                          social::DevIdentityLogin::ConsentAnswer answer) {
    Answer(std::nullopt);  // one question at a time: an older one is backed out of
    _answer = std::move(answer);
    // Setting the text without notifying skips the change handler, so the button's label is
    // refreshed by hand on the next line.
    if (auto* name = _inputName.Lock()) name->SetTextWithoutNotify(suggested);
    UpdateLabel();
    if (auto* view = GetComponent<UIView>()) view->ShowView();
}

void DevLoginConsent::Continue() {
    auto* name = _inputName.Lock();
    // An empty name leaves the question open, with the panel still showing.
    if (!name || name->GetText().empty()) return;
    Answer(name->GetText());
}

void DevLoginConsent::Cancel() {
    Answer(std::nullopt);
}

void DevLoginConsent::Answer(std::optional<std::string> account) {
    // The callback leaves the member before it runs, so a second call finds nothing to answer.
    // Hiding also comes first: if the callback led to a new question, that one's panel and
    // callback would stay in place. A page being destroyed skips the hiding but still replies.
    auto answer = std::exchange(_answer, {});
    if (!answer) return;
    if (auto* view = GetComponent<UIView>(); view && !IsDestroyed()) view->HideView();
    answer(std::move(account));
}

void DevLoginConsent::UpdateLabel() {
    auto* name = _inputName.Lock();
    if (auto* label = _continueLabel.Lock()) {
        label->SetText("Continue as " + (name ? name->GetText() : std::string()));
    }
}

void BuildDevLogin(engine::Object* root) {
    UIView* view = MakePanel(root, "DevLogin", {engine::Color::White(), true});
    auto* panel = view->GetObject();
    auto* page = panel->AddComponent<DevLoginConsent>();
    MakeLabel(panel, "Title", "Development login", kTitle);
    MakeLabel(panel, "Subtitle", "No Facebook on this machine: choose who you are", kSubtitle,
              kQuiet);
    page->SetInputName(MakeInputField(panel, "Name", "Name", kName, engine::ContentType::Name));
    auto* button = MakeButton(panel, "Continue", "Continue as", kContinue,
                              Calls(page, &DevLoginConsent::Continue), kFacebookBlue);
    page->SetContinueLabel(button->GetObject()->FindChild("Label")->GetComponent<engine::Text>());
    MakeButton(panel, "Cancel", "Cancel", kCancel, Calls(page, &DevLoginConsent::Cancel), kQuiet);
}

std::string FacebookButtonLabel() {
    return social::SocialLogin::IsDevelopmentLogin() ? "Facebook (development login)"
                                                     : "Continue with Facebook";
}

}  // namespace quillora::scenes
