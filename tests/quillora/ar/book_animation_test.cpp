/*
 * Drives a fixture book through swipes, fades and page turns and checks the outcome on the
 * animator, the materials and the page objects. Swipes enter through the animation controller's
 * Play or the book controller's OnPlayAnimtion and reach the animator as triggers, "+" for left
 * and "-" for right. Time moves on through RunFrames at sixty frames to the second, so exact frame
 * counts stand for durations. Each test builds its own book and runs one frame before acting on
 * it.
 */
#include "quillora/ar/book_animation_controller.h"

#include <gtest/gtest.h>

#include "platform/engine/debug.h"
#include "tests/quillora/ar/book_fixture.h"

namespace quillora {
namespace {

using testing::MakeBook;

struct BookAnimationTest : ::testing::Test {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
};

TEST_F(BookAnimationTest, SwipesSetOneTriggerAndDropTheOpposite) {
    auto book = MakeBook(scene);
    scene.RunFrames(1);
    // Set beforehand so the left swipe has an opposite trigger to clear; without it the check that
    // "-" is false would pass even if Play cleared nothing.
    book.animator->SetTrigger("-");
    book.animation->Play(DraggedDirection::Left);
    EXPECT_TRUE(book.animator->GetTrigger("+"));
    EXPECT_FALSE(book.animator->GetTrigger("-"));
    book.animation->Play(DraggedDirection::None);
    EXPECT_TRUE(book.animator->GetTrigger("+"));
    book.animation->Play(DraggedDirection::Right);
    EXPECT_TRUE(book.animator->GetTrigger("-"));
    EXPECT_FALSE(book.animator->GetTrigger("+"));
}

TEST_F(BookAnimationTest, WithoutAnAnimatorEverySwipeWarnsAndNothingTurns) {
    auto book = MakeBook(scene, /*withAnimator=*/false);
    scene.RunFrames(1);
    book.controller->OnPlayAnimtion(DraggedDirection::Left);
    book.controller->OnPlayAnimtion(DraggedDirection::Right);
    int warnings = 0;
    for (const auto& entry : scene.Log().Entries()) {
        if (entry == engine::LogEntry{engine::LogLevel::Warning,
                                      "BookAnimationController: _animator is null"}) {
            ++warnings;
        }
    }
    EXPECT_EQ(warnings, 2);
    EXPECT_FALSE(book.controller->IsVisible());
}

TEST_F(BookAnimationTest, ShowFadesTheModelInAndOnlyThenSwitchesThePagesOn) {
    auto book = MakeBook(scene);
    scene.RunFrames(1);
    EXPECT_FALSE(book.controller->IsVisible());  // every book starts hidden

    book.controller->SetActive(true);
    EXPECT_TRUE(book.controller->IsVisible());
    EXPECT_FALSE(book.pages[0]->GetObject()->ActiveSelf());
    // No frame has run since SetActive, so the call itself has to put the alpha at zero, not the
    // first step of the fade.
    EXPECT_EQ(book.body->GetMaterial().GetColor().a, 0.0f);
    EXPECT_EQ(book.title->GetColor().a, 0.0f);

    scene.RunFrames(21);  // 0.35 s
    const float midway = book.body->GetMaterial().GetColor().a;
    EXPECT_GT(midway, 0.5f);  // eased out: more than half way at half time
    EXPECT_LT(midway, 1.0f);
    EXPECT_EQ(book.title->GetColor().a, midway);
    EXPECT_FALSE(book.pages[0]->GetObject()->ActiveSelf());

    // 21 + 21 = 42 frames make up the whole 0.7 s fade; the pages come on at its end.
    scene.RunFrames(21);
    EXPECT_EQ(book.body->GetMaterial().GetColor().a, 1.0f);
    EXPECT_TRUE(book.pages[11]->GetObject()->ActiveSelf());
}

TEST_F(BookAnimationTest, HidingMidFadeKeepsTheFadeRunningToItsEnd) {
    auto book = MakeBook(scene);
    scene.RunFrames(1);
    book.controller->SetActive(true);
    scene.RunFrames(10);
    book.controller->SetActive(false);
    EXPECT_FALSE(book.controller->IsVisible());
    book.controller->SetActive(true);  // hidden, so it fades again from the start
    EXPECT_EQ(book.body->GetMaterial().GetColor().a, 0.0f);
    book.controller->SetActive(true);  // already shown: nothing
    // The restarted fade needs its full 42 frames, whatever the first one had covered, and one
    // frame is spare.
    scene.RunFrames(43);
    EXPECT_EQ(book.body->GetMaterial().GetColor().a, 1.0f);
    EXPECT_TRUE(book.pages[0]->GetObject()->ActiveSelf());
}

TEST_F(BookAnimationTest, TurnsAreQueuedUntilTheModelCanTakeThem) {
    auto book = MakeBook(scene);
    scene.RunFrames(1);
    book.controller->SetActive(true);
    book.controller->OnPlayAnimtion(DraggedDirection::Left);
    scene.RunFrames(1);
    EXPECT_EQ(book.animator->CurrentState(), "Turn");
    book.controller->OnPlayAnimtion(DraggedDirection::Right);  // waits for the turn to end
    scene.RunFrames(29);
    EXPECT_EQ(book.animator->CurrentState(), "Turn");
    EXPECT_NEAR(book.animator->NormalizedTime(), 29.0f / 30, 1e-4f);
    // The half-second turn is 30 frames long, so it ends here and the model reaches Open, where
    // the waiting "-" takes it on to Closed. Had the trigger been lost, the model would rest in
    // Open.
    scene.RunFrames(2);
    EXPECT_EQ(book.animator->CurrentState(), "Closed");
}

}  // namespace
}  // namespace quillora
