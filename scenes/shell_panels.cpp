#include "scenes/shell_panels.h"

#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr float kWide = kContentWidth;
constexpr PanelSettings kStill{engine::Color::White(), false};

UIView* MenuPanel(engine::Object* root, ViewAccountManager* accounts) {
    auto* view = MakePanel(root, "Menu", kStill);
    auto* panel = view->GetObject();
    MakeLabel(panel, "Title", "Quillora", {180.0f, kWide, 140.0f});
    // The main scene opens the creation screens from "CreateBook"; the library
    // is not in this build yet, and its button holds its place.
    MakeButton(panel, "CreateBook", "Make a book", {700.0f, kWide, 140.0f}, [] {});
    MakeButton(
        panel, "Library", "My books", {880.0f, kWide, 140.0f}, [] {}, kQuiet);
    // My account when signed in; the create-account panel otherwise.
    MakeButton(
        panel, "Account", "Account", {1060.0f, kWide, 140.0f},
        [accounts = engine::WeakRef(accounts)] {
            auto* views = accounts.Lock();
            if (!views) return;
            views->ShowMyAccountView();
            views->ShowCreateAccountViewIfNotRegistered();
        },
        kQuiet);
    return view;
}

UIView* TutorialPanel(engine::Object* root, MasterView* startup, ViewAccountManager* accounts) {
    auto* view = MakePanel(root, "Tutorial", kStill);
    auto* panel = view->GetObject();
    MakeLabel(panel, "Title", "Welcome", {180.0f, kWide, 140.0f});
    MakeLabel(panel, "Step1", "1. Pick twelve photos and videos", {460.0f, kWide, 80.0f});
    MakeLabel(panel, "Step2", "2. Design the cover and share the link", {560.0f, kWide, 80.0f});
    MakeLabel(panel, "Step3", "3. Open the book in your room and turn its pages",
              {660.0f, kWide, 80.0f});
    // Either button ends the tutorial.
    auto done = [view = engine::WeakRef(view), startup = engine::WeakRef(startup)] {
        if (auto* flow = startup.Lock()) flow->SetTutorialViewed();
        if (auto* tutorial = view.Lock()) tutorial->HideView();
        return startup.Lock();
    };
    MakeButton(panel, "OpenDemo", "See the demo book", {1000.0f, kWide, 140.0f}, [done] {
        if (auto* flow = done()) flow->CallDeeplinkFromTutorial();
    });
    // Whoever skips it without being signed in is asked for an account.
    MakeButton(
        panel, "Skip", "Skip", {1180.0f, kWide, 140.0f},
        [done, accounts = engine::WeakRef(accounts)] {
            done();
            if (auto* views = accounts.Lock()) views->ShowCreateAccountViewIfNotRegistered();
        },
        kQuiet);
    return view;
}

}  // namespace

void BuildMenu(engine::Object* root, MasterView* startup, ViewAccountManager* accounts) {
    startup->SetMenuView(MenuPanel(root, accounts));
}

void BuildTutorial(engine::Object* root, MasterView* startup, ViewAccountManager* accounts) {
    startup->SetTutorialView(TutorialPanel(root, startup, accounts));
}

void BuildSplash(engine::Object* root, MasterView* startup) {
    auto* view = MakePanel(root, "Splash", {kBrandBlue, false});
    auto* panel = view->GetObject();
    MakeLabel(panel, "Title", "Quillora", {820.0f, kWide, 160.0f}, engine::Color::White());
    MakeLabel(panel, "Subtitle", "Photo books that stand in your room", {980.0f, kWide, 80.0f},
              engine::Color::White());
    startup->SetSplashScreenView(view);
}

}  // namespace quillora::scenes
