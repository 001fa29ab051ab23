/*
 * Builds the menu, tutorial and splash panels under the root canvas and hands each view to the
 * start-up flow, which keeps them for its own use. Button handlers outlive the functions that make
 * them, so they hold the flow, the accounts and the tutorial view by weak reference and do nothing
 * for one that is gone. The tutorial's two buttons share one ending step and differ only in what
 * follows it.
 */
#include "scenes/shell_panels.h"

#include <iterator>
#include <string>

#include "platform/engine/ui/rect_mask_2d.h"
#include "platform/engine/ui/toggle_group.h"
#include "quillora/ui/ui_panel_swiper.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr PanelSettings kStill{engine::Color::White(), false};

UIView* MenuPanel(engine::Object* root, ViewAccountManager* accounts) {
    auto* view = MakePanel(root, "Menu", kStill);
    auto* panel = view->GetObject();
    MakeLabel(panel, "Title", "Quillora", {180.0f, kContentWidth, 140.0f});
    // The main scene opens the creation screens from "CreateBook"; the library
    // is not in this build yet, and its button holds its place.
    MakeButton(panel, "CreateBook", "Make a book", {700.0f, kContentWidth, 140.0f}, [] {});
    MakeButton(
        panel, "Library", "My books", {880.0f, kContentWidth, 140.0f}, [] {}, kQuiet);
    // My account when signed in; the create-account panel otherwise.
    MakeButton(
        panel, "Account", "Account", {1060.0f, kContentWidth, 140.0f},
        [accounts = engine::WeakRef(accounts)] {
            auto* views = accounts.Lock();
            if (!views) return;
            // Both calls are made whatever the sign-in state; nothing here checks it. The second
            // acts only for a user who is not registered.
            views->ShowMyAccountView();
            views->ShowCreateAccountViewIfNotRegistered();
        },
        kQuiet);
    return view;
}

// The tutorial's steps, one pane each, paged with a swipe or by their dots.
void BuildTutorialPages(engine::Object* panel) {
    constexpr const char* kSteps[] = {"1. Pick twelve photos and videos",
                                      "2. Design the cover and share the link",
                                      "3. Open the book in your room and turn its pages"};
    constexpr float kDot = 40.0f;
    constexpr float kDotGap = 30.0f;
    auto* viewport = Placed(panel, "Pages", {380.0f, kReferenceWidth, 440.0f});
    // Clips the strip to this viewport, so that a pane dragged aside does not show beyond it.
    viewport->AddComponent<engine::RectMask2D>();
    auto* strip = Stretched(viewport, "Strip");
    // Dots plus the gaps between them: three steps give 3 * 40 + 2 * 30 = 180 units. The array's
    // size drives this, the panes and the dots alike, so a step is added in kSteps alone.
    const float dotsWidth = std::size(kSteps) * kDot + (std::size(kSteps) - 1) * kDotGap;
    auto* dots = Placed(panel, "Dots", {860.0f, dotsWidth, kDot});
    auto* group = dots->AddComponent<engine::ToggleGroup>();
    for (std::size_t i = 0; i < std::size(kSteps); ++i) {
        auto* pane = Stretched(strip, "Step" + std::to_string(i + 1));
        // The pane takes the drags that reach no label.
        pane->AddComponent<engine::Image>()->SetColor(engine::Color::White());
        MakeLabel(pane, "Text", kSteps[i], {180.0f, kContentWidth, 80.0f});
        auto* dot = dots->CreateChild("Dot" + std::to_string(i + 1));
        auto* rect = engine::RectTransform::Ensure(dot);
        // Anchor and pivot are both the middle of the left edge, so the x below is the distance
        // between the row's left edge and the dot's: 0, 70 and 140, the last dot ending at 180,
        // the row's full width.
        rect->SetAnchorMin({0.0f, 0.5f});
        rect->SetAnchorMax({0.0f, 0.5f});
        rect->SetPivot({0.0f, 0.5f});
        rect->SetSizeDelta({kDot, kDot});
        rect->SetAnchoredPosition({static_cast<float>(i) * (kDot + kDotGap), 0.0f});
        dot->AddComponent<engine::Image>()->SetColor(kQuiet);
        // The blue mark covers the quiet dot and is the toggle's graphic, so it shows only on the
        // dot that is on.
        auto* mark = Stretched(dot, "On");
        auto* markImage = mark->AddComponent<engine::Image>();
        markImage->SetColor(kBrandBlue);
        auto* toggle = dot->AddComponent<engine::Toggle>();
        toggle->SetGraphic(markImage);
        toggle->SetGroup(group);
    }
    // The swiper gets the group that the dots joined, so swipes and dots work on one selection.
    strip->AddComponent<UIPanelSwiper>()->SetToggleGroup(group);
}

UIView* TutorialPanel(engine::Object* root, MasterView* startup, ViewAccountManager* accounts) {
    auto* view = MakePanel(root, "Tutorial", kStill);
    auto* panel = view->GetObject();
    MakeLabel(panel, "Title", "Welcome", {180.0f, kContentWidth, 140.0f});
    BuildTutorialPages(panel);
    // Either button ends the tutorial.
    auto done = [view = engine::WeakRef(view), startup = engine::WeakRef(startup)] {
        if (auto* flow = startup.Lock()) flow->SetTutorialViewed();
        if (auto* tutorial = view.Lock()) tutorial->HideView();
        return startup.Lock();
    };
    // The deeplink is called only after the tutorial has been marked as viewed and hidden.
    MakeButton(panel, "OpenDemo", "See the demo book", {1000.0f, kContentWidth, 140.0f}, [done] {
        if (auto* flow = done()) flow->CallDeeplinkFromTutorial();
    });
    // Whoever skips it without being signed in is asked for an account.
    MakeButton(
        panel, "Skip", "Skip", {1180.0f, kContentWidth, 140.0f},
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

// The splash has no control of its own and nothing here hides it: that is left to the flow that
// receives the view.
void BuildSplash(engine::Object* root, MasterView* startup) {
    auto* view = MakePanel(root, "Splash", {kBrandBlue, false});
    auto* panel = view->GetObject();
    MakeLabel(panel, "Title", "Quillora", {820.0f, kContentWidth, 160.0f}, engine::Color::White());
    MakeLabel(panel, "Subtitle", "Photo books that stand in your room",
              {980.0f, kContentWidth, 80.0f}, engine::Color::White());
    startup->SetSplashScreenView(view);
}

}  // namespace quillora::scenes
