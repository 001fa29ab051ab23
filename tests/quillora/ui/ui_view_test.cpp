/*
 * Shows and hides a panel in its various forms and checks where it stands, whether its canvas is
 * on, and which callbacks ran in which frame. The fixture's listeners and actions write to a
 * journal, with frames counted from the last Begin, so order and timing are compared together. A
 * slide lasts kSlideFrames and covers one panel width; at its end comes the event, if the form has
 * one, and then the caller's action. Slides with a direction or without events leave the canvas as
 * it is.
 */
#include "quillora/ui/ui_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/time.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

constexpr float kWidth = 1080.0f;
constexpr int kSlideFrames = 42;  // 0.7 s at 60 frames per second

class UIViewTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    UIViewTest() {
        engine::Object* object = Element("Panel", 0, 0, kWidth, 1920);
        object->AddComponent<engine::Canvas>();
        view = object->AddComponent<UIView>();
        view->OnShow().AddListener([this] { Note("OnShow"); });
        // Records the canvas state at the moment of the event, so a plain "OnHide" in a journal
        // also proves that the canvas was off by then.
        view->OnHide().AddListener(
            [this] { Note(view->IsViewActive() ? "OnHide (canvas on)" : "OnHide"); });
    }

    void Note(const std::string& what) {
        journal.push_back(what + " @" + std::to_string(engine::Time::FrameCount() - first));
    }
    UIView::Action Action() {
        return [this] { Note("action"); };
    }
    glm::vec2 Position() const { return rect()->AnchoredPosition(); }
    engine::RectTransform* rect() const {
        return static_cast<engine::RectTransform*>(view->GetTransform());
    }
    // Marks the frame that the next operation counts from (the last one run).
    void Begin() {
        first = engine::Time::FrameCount();
        journal.clear();
    }

    UIView* view = nullptr;
    std::vector<std::string> journal;
    std::int64_t first = 0;
};

TEST_F(UIViewTest, StartsHiddenWhereTheDesignPutItAndSlidesInWithTheCanvasOnFromTheFirstFrame) {
    EXPECT_FALSE(view->IsViewActive());
    EXPECT_FALSE(view->canvas()->Enabled());
    EXPECT_EQ(Position(), glm::vec2(0.0f));

    view->SetShowWithAnimation(true);
    scene.RunFrames(1);
    Begin();
    view->ShowView(Action());
    EXPECT_TRUE(view->IsViewActive());
    // No frame has run yet: ShowView itself turns the canvas on and moves the panel to its
    // starting side, so it is not drawn at its final place first.
    EXPECT_EQ(Position(), glm::vec2(kWidth, 0.0f)) << "from the right, one width away";
    scene.RunFrames(kSlideFrames / 2);
    EXPECT_GT(Position().x, 0.0f);
    EXPECT_LT(Position().x, kWidth / 2) << "eased out";
    EXPECT_TRUE(journal.empty());
    scene.RunFrames(kSlideFrames / 2);
    EXPECT_EQ(Position(), glm::vec2(0.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"OnShow @42", "action @42"}));
}

TEST_F(UIViewTest, SlidingHideKeepsTheCanvasOnUntilItEndsThenDisablesItBeforeOnHide) {
    view->SetHideWithAnimation(true);
    view->SetMoveTo(MoveDirection::Left);
    view->ShowViewInstantly();
    // Off its place on both axes, so the slide has to reset y as well as x before it moves.
    rect()->SetAnchoredPosition({55.0f, 12.0f});
    scene.RunFrames(1);
    Begin();
    view->HideView(Action());
    EXPECT_EQ(Position(), glm::vec2(0.0f)) << "starts from its place, wherever it was";
    // Frame 41 still belongs to the slide. The 42nd does the rest together: final position, canvas
    // off, OnHide, action.
    scene.RunFrames(kSlideFrames - 1);
    EXPECT_TRUE(view->IsViewActive());
    EXPECT_TRUE(journal.empty());
    scene.RunFrames(1);
    EXPECT_EQ(Position(), glm::vec2(-kWidth, 0.0f));
    EXPECT_FALSE(view->IsViewActive());
    EXPECT_EQ(journal, (std::vector<std::string>{"OnHide @42", "action @42"}));
}

// Operations that finish within the call, on a hidden panel placed at (7, 7).
struct InstantCase {
    std::string name;
    std::function<void(UIView&, const UIView::Action&)> run;
    std::vector<std::string> journal;
    // The expected x; y has to be 0 in each case. The canvas starts off, so true in the next field
    // means that the form itself turned it on.
    float x;
    bool canvas;
};

TEST_F(UIViewTest, InstantFormsFinishWithinTheCall) {
    // ShowViewWithoutEvent skips OnShow but does turn the canvas on when it does not slide,
    // whereas ShowViewInstantly with a direction just places the panel. A side that the view does
    // not know, 7 here, puts the panel at (0, 0).
    const std::vector<InstantCase> cases = {
        {"ShowView without sliding",
         [](UIView& v, auto& a) { v.ShowView(a); },
         {"OnShow @0", "action @0"},
         0.0f,
         true},
        {"HideView without sliding, already hidden",
         [](UIView& v, auto& a) { v.HideView(a); },
         {"OnHide @0", "action @0"},
         kWidth,
         false},
        {"ShowViewInstantly",
         [](UIView& v, auto&) { v.ShowViewInstantly(); },
         {"OnShow @0"},
         0.0f,
         true},
        {"HideViewInstantly",
         [](UIView& v, auto&) { v.HideViewInstantly(); },
         {"OnHide @0"},
         kWidth,
         false},
        {"ShowViewWithoutEvent without sliding",
         [](UIView& v, auto& a) { v.ShowViewWithoutEvent(a); },
         {"action @0"},
         0.0f,
         true},
        {"HideViewWithoutEvent without sliding",
         [](UIView& v, auto& a) { v.HideViewWithoutEvent(a); },
         {"action @0"},
         kWidth,
         false},
        {"ShowViewInstantly(Left)",
         [](UIView& v, auto& a) { v.ShowViewInstantly(MoveDirection::Left, a); },
         {"action @0"},
         0.0f,
         false},
        {"HideViewInstantly(Left)",
         [](UIView& v, auto& a) { v.HideViewInstantly(MoveDirection::Left, a); },
         {"action @0"},
         -kWidth,
         false},
        {"HideViewInstantly(unknown side)",
         [](UIView& v, auto& a) { v.HideViewInstantly(static_cast<MoveDirection>(7), a); },
         {"action @0"},
         0.0f,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->HideViewInstantly();
        // Neither 0 nor a width, so a form that left a coordinate alone would be noticed. Begin
        // follows the reset above, whose OnHide must not be counted.
        rect()->SetAnchoredPosition({7.0f, 7.0f});
        Begin();
        c.run(*view, Action());
        EXPECT_EQ(journal, c.journal);
        EXPECT_EQ(Position(), glm::vec2(c.x, 0.0f));
        EXPECT_EQ(view->IsViewActive(), c.canvas);
    }
}

TEST_F(UIViewTest, ShowingAShownPanelJumpsOutAndSlidesInAgain) {
    view->SetShowWithAnimation(true);
    view->SetMoveFrom(MoveDirection::Left);
    // Already shown and in place, yet ShowView still jumps to the left side and takes the full 42
    // frames.
    view->ShowViewInstantly();
    scene.RunFrames(1);
    Begin();
    view->ShowView();
    EXPECT_EQ(Position(), glm::vec2(-kWidth, 0.0f));
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(Position(), glm::vec2(0.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"OnShow @42"}));
}

TEST_F(UIViewTest, AZeroWidthPanelStillSlidesForTheWholeDuration) {
    // With no width, both ends of the slide are (0, 0). The callbacks must still wait for frame
    // 42, so the end cannot be judged by the distance covered.
    rect()->SetSizeDelta({0.0f, 1920.0f});
    view->SetHideWithAnimation(true);
    view->ShowViewInstantly();
    scene.RunFrames(1);
    Begin();
    view->HideView(Action());
    scene.RunFrames(kSlideFrames - 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(view->IsViewActive());
    scene.RunFrames(1);
    EXPECT_EQ(Position(), glm::vec2(0.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"OnHide @42", "action @42"}));
}

TEST_F(UIViewTest, MovesWithoutEventsLeaveTheCanvasAlone) {
    view->SetShowWithAnimation(true);
    view->SetHideWithAnimation(true);
    view->SetMoveFrom(MoveDirection::Left);
    view->ShowViewInstantly();
    scene.RunFrames(1);
    Begin();

    // No SetMoveTo call was made, so leaving goes to the right, the default, while coming in has
    // been set to the left.
    view->HideViewWithoutEvent(Action());
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(Position(), glm::vec2(kWidth, 0.0f)) << "out to the right";
    EXPECT_TRUE(view->IsViewActive());
    view->ShowViewWithoutEvent();
    EXPECT_EQ(Position(), glm::vec2(-kWidth, 0.0f)) << "back in from the left";
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(Position(), glm::vec2(0.0f));

    view->HideView(MoveDirection::Left, Action());
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(Position(), glm::vec2(-kWidth, 0.0f));
    view->SetActiveObject(false);
    view->SetActiveObject(true);
    view->ShowView(MoveDirection::Left, Action());
    scene.RunFrames(kSlideFrames);
    view->DisableView();
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(Position(), glm::vec2(kWidth, 0.0f));
    view->EnableView();
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(Position(), glm::vec2(0.0f));

    EXPECT_TRUE(view->IsViewActive()) << "no move, and no reactivation, touched the canvas";
    // Six slides of 42 frames ran back to back. The three given an action end at 42, 126 and 168;
    // the show ending at 84, and the disable and enable ending at 210 and 252, leave no entry.
    EXPECT_EQ(journal, (std::vector<std::string>{"action @42", "action @126", "action @168"}));
}

TEST_F(UIViewTest, ANewRequestCancelsTheRunningSlideButRunsItsCompletionActionFirst) {
    view->SetShowWithAnimation(true);
    view->SetHideWithAnimation(true);
    scene.RunFrames(1);
    Begin();
    view->ShowView(Action());
    scene.RunFrames(10);
    // The hide cuts the show off at frame 10: the show's action runs at once, its OnShow does not
    // come, and the hide takes its full time, 10 + 42 = 52.
    view->HideView(Action());
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(journal, (std::vector<std::string>{"action @10", "OnHide @52", "action @52"}));
    EXPECT_FALSE(view->IsViewActive()) << "the cancelled show does not end it drawn";

    Begin();
    view->ShowView(Action());
    scene.RunFrames(10);
    // An instant hide cancels in the same way: the old action first, then OnHide, both in frame
    // 10. The frames run afterwards would reveal a slide that was still moving the panel.
    view->HideViewInstantly();
    scene.RunFrames(kSlideFrames);
    EXPECT_EQ(journal, (std::vector<std::string>{"action @10", "OnHide @10"}));
    EXPECT_EQ(Position(), glm::vec2(kWidth, 0.0f)) << "the cancelled slide no longer moves it";
}

TEST_F(UIViewTest, AnInterruptedSlideOutStillDeactivatesAndBringingItBackEndsActive) {
    scene.RunFrames(1);
    view->ShowViewInstantly();
    // Deactivates the panel once it is out. If an interruption dropped this action, the object
    // would stay active.
    auto slideOut = [this] {
        view->HideView(MoveDirection::Left, [this] {
            Note("deactivate");
            view->SetActiveObject(false);
        });
    };
    // Interrupted by a placement: the objects still go inactive.
    Begin();
    slideOut();
    scene.RunFrames(10);
    view->HideViewInstantly(MoveDirection::Left, Action());
    EXPECT_FALSE(view->GetObject()->ActiveSelf());
    EXPECT_EQ(journal, (std::vector<std::string>{"deactivate @10", "action @10"}));

    // Activated and slid back in while the slide-out still runs: active at the end.
    view->SetActiveObject(true);
    Begin();
    slideOut();
    scene.RunFrames(10);
    view->SetActiveObject(true);
    // The interrupted action still deactivates the object in frame 10, but the show has to win:
    // the object ends active. The canvas was on before and these forms do not touch it.
    view->ShowView(MoveDirection::Left, Action());
    scene.RunFrames(kSlideFrames);
    EXPECT_TRUE(view->GetObject()->ActiveSelf());
    EXPECT_TRUE(view->IsViewActive());
    EXPECT_EQ(Position(), glm::vec2(0.0f));
    EXPECT_EQ(journal, (std::vector<std::string>{"deactivate @10", "action @52"}));
}

TEST_F(UIViewTest, AListenerMayStartTheNextSlide) {
    view->SetShowWithAnimation(true);
    view->SetHideWithAnimation(true);
    // Starts the hide from inside OnShow, while the show is still finishing. The show's own action
    // must still run in frame 42 and not be lost to the new slide, which ends at 42 + 42 = 84.
    view->OnShow().AddListener([this] { view->HideView(Action()); });
    scene.RunFrames(1);
    Begin();
    view->ShowView(Action());
    scene.RunFrames(2 * kSlideFrames);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"OnShow @42", "action @42", "OnHide @84", "action @84"}));
}

}  // namespace
}  // namespace quillora
