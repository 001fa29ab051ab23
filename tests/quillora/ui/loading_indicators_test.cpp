/*
 * Runs three loading indicators: dots appended to a label, an image whose fill drains in a loop,
 * and a bar whose right edge follows a value. The first two are animated, so the tests run a set
 * number of frames and then read the label or the fill; the bar answers within the call. The
 * fixture supplies an idle label with its dots component.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/text.h"
#include "platform/tween/ui_tweens.h"
#include "quillora/ui/loading_circle_image.h"
#include "quillora/ui/loading_icon_image.h"
#include "quillora/ui/loading_text_dots.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

constexpr int kDotFrames = 18;     // 0.3 s at 60 frames per second
constexpr int kCircleFrames = 42;  // 0.7 s

class LoadingIndicatorsTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    // The label after each of `steps` dot steps.
    std::vector<std::string> Labels(int steps) {
        std::vector<std::string> seen;
        for (int i = 0; i < steps; ++i) {
            scene.RunFrames(kDotFrames);
            seen.push_back(label->GetText());
        }
        return seen;
    }

    // Initialised in declaration order after the UiFixture base: Element comes from that base, and
    // both components need the object.
    engine::Object* dotsObject = Element("Status", 0, 0, 400, 60);
    engine::Text* label = dotsObject->AddComponent<engine::Text>();
    LoadingTextDots* dots = dotsObject->AddComponent<LoadingTextDots>();
};

TEST_F(LoadingIndicatorsTest, DotsCycleThroughThreeDotsEveryStepUntilStopped) {
    dots->SetDefaultText("Uploading");
    label->SetText("Done");
    scene.RunFrames(1);
    dots->StartLoadingText();
    EXPECT_EQ(label->GetText(), "Uploading");
    // One frame short of a step. The samples below therefore fall on frames 35, 53 and so on, each
    // a frame before the next step, and a step that came early would change them.
    scene.RunFrames(kDotFrames - 1);
    EXPECT_EQ(label->GetText(), "Uploading") << "not before 0.3 s";
    EXPECT_EQ(Labels(6), (std::vector<std::string>{"Uploading.", "Uploading..", "Uploading...",
                                                   "Uploading", "Uploading.", "Uploading.."}));
    dots->StopLoadingText();
    EXPECT_EQ(label->GetText(), "Uploading");
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"Uploading", "Uploading"}));
}

TEST_F(LoadingIndicatorsTest, ASecondStartBeginsTheDotsAgainAndDeactivationFreezesThem) {
    scene.RunFrames(1);
    dots->StartLoadingText();
    scene.RunFrames(kDotFrames * 2);
    ASSERT_EQ(label->GetText(), "Loading..");
    dots->StartLoadingText();
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"Loading.", "Loading.."}))
        << "one animation, counting from the new start";

    // Deactivation ends the animation without restoring the plain text, and activation does not
    // start it again, so both samples keep the two dots.
    dotsObject->SetActive(false);
    dotsObject->SetActive(true);
    EXPECT_EQ(Labels(2), (std::vector<std::string>{"Loading..", "Loading.."}));
}

TEST_F(LoadingIndicatorsTest, CircleDrainsFromFullAgainAndAgainWhileItsObjectIsActive) {
    engine::Object* object = Element("Spinner", 0, 0, 100, 100);
    // Inactive before the component is added, so the drain cannot begin and the 0.4 set below
    // stays.
    object->SetActive(false);
    auto* ring = object->AddComponent<engine::Image>();
    auto* circle = object->AddComponent<LoadingCircleImage>();
    ring->SetFillAmount(0.4f);
    scene.RunFrames(1);
    EXPECT_EQ(ring->FillAmount(), 0.4f) << "idle while inactive";

    object->SetActive(true);
    EXPECT_EQ(ring->FillAmount(), 1.0f);
    std::vector<float> fills;
    for (int frame : {kCircleFrames / 2, kCircleFrames / 2, kCircleFrames / 2, kCircleFrames / 2}) {
        scene.RunFrames(frame);
        fills.push_back(ring->FillAmount());
    }
    // Half the time drains three quarters, which fits an ease-out of 1 - t * (2 - t): 1 - 0.5 *
    // 1.5 = 0.25. Frame 42 must reach exactly 0 before the next round starts.
    EXPECT_NEAR(fills[0], 0.25f, 1e-4f);
    EXPECT_EQ(fills[1], 0.0f);
    EXPECT_NEAR(fills[2], 0.25f, 1e-4f) << "restarted from full, without drift";
    EXPECT_EQ(fills[3], 0.0f);

    scene.RunFrames(5);
    tween::Fade(*ring, 0.0f, 1.0f);  // any motion of the image stops with the object
    object->SetActive(false);
    const engine::Color stopped = ring->GetColor();
    const float stoppedFill = ring->FillAmount();
    scene.RunFrames(kCircleFrames);
    EXPECT_EQ(ring->FillAmount(), stoppedFill);
    EXPECT_EQ(ring->GetColor(), stopped);

    object->SetActive(true);
    auto* other = Element("Other", 0, 0, 10, 10)->AddComponent<engine::Image>();
    // The ring goes back to full and the drain starts anew on the other image, hence 0.25 after 21
    // frames.
    circle->SetImageColor(other);  // the motion moves with the image
    scene.RunFrames(kCircleFrames / 2);
    EXPECT_EQ(ring->FillAmount(), 1.0f);
    EXPECT_NEAR(other->FillAmount(), 0.25f, 1e-4f);
}

TEST_F(LoadingIndicatorsTest, ProgressBarMovesItsRightEdgeAndKeepsItsTop) {
    engine::Object* object = Element("Bar", 0, 0, 100, 20);
    auto* rect = engine::RectTransform::Ensure(object);
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 1.0f});
    rect->SetOffsetMin({0.0f, 0.0f});
    rect->SetOffsetMax({0.0f, -8.0f});
    object->AddComponent<engine::Image>();
    auto* bar = object->AddComponent<LoadingIconImage>();
    struct Case {
        float value;
        float right;
    };
    // The right offset is -(1 - value) * 600 with the value held to 0..1: 0.5 gives -300, -0.5
    // acts as 0 and 1.2 as 1. With the maximum of 200 set further down, 0.25 gives -0.75 * 200 =
    // -150.
    for (auto [value, right] : std::vector<Case>{
             {0.0f, -600.0f}, {0.5f, -300.0f}, {1.0f, 0.0f}, {-0.5f, -600.0f}, {1.2f, 0.0f}}) {
        SCOPED_TRACE(value);
        bar->SetValue(value);
        EXPECT_EQ(rect->OffsetMax(), glm::vec2(right, -8.0f));
        EXPECT_EQ(rect->OffsetMin(), glm::vec2(0.0f));
    }
    bar->SetMaxRight(200);
    bar->SetValue(0.25f);
    EXPECT_EQ(rect->OffsetMax().x, -150.0f);
}

}  // namespace
}  // namespace quillora
