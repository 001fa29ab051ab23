/*
 * Taps buttons of two classes and checks when they click, how their scale moves and which tint
 * they show. A tap takes two frames, press and release; the release starts a scale punch of
 * kPunchFrames, and the click is raised when the punch ends. The click listener records frame
 * numbers, so one list tells both the timing and the count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/time.h"
#include "platform/engine/ui/canvas_group.h"
#include "platform/engine/ui/image.h"
#include "quillora/ui/button_extended.h"
#include "quillora/ui/ui_button.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

using engine::InputSimulator;

constexpr int kPunchFrames = 12;  // 0.2 s at 60 frames per second
const glm::vec2 kOnButton{150.0f, 150.0f};

class PunchButtonTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    // The button covers x 100 to 300 and y 100 to 200, so kOnButton is inside it. Each call points
    // image at the newest button, while clicks goes on collecting for all of them until a test
    // clears it.
    template <typename T>
    T* MakeButton() {
        engine::Object* object = Element("Ok", 100, 100, 200, 100);
        image = object->AddComponent<engine::Image>();
        auto* button = object->AddComponent<T>();
        button->OnClick().AddListener([this] { clicks.push_back(engine::Time::FrameCount()); });
        return button;
    }
    glm::vec3 Scale() const { return image->GetTransform()->LocalScale(); }

    engine::Image* image = nullptr;
    std::vector<std::int64_t> clicks;
};

TEST_F(PunchButtonTest, ATapClicksWhenThePunchHasSprungBackAndADoubleTapClicksOnce) {
    MakeButton<UIButton>();
    scene.RunFrames(1);
    const std::int64_t release = engine::Time::FrameCount() + 2;
    InputSimulator::Tap(kOnButton);
    InputSimulator::Tap(kOnButton);  // the second tap lands while the first punch runs
    scene.RunFrames(2 + kPunchFrames / 2);
    EXPECT_GT(Scale().x, 1.0f) << "punching";
    EXPECT_TRUE(clicks.empty());
    // Now 20 frames after the taps were queued. The click is due at 2 + 12 = 14; one from the
    // second tap, released in frame 4, would come by frame 16 and so would show here.
    scene.RunFrames(kPunchFrames);
    EXPECT_EQ(clicks, (std::vector<std::int64_t>{release + kPunchFrames}));
    EXPECT_EQ(Scale(), glm::vec3(1.0f));

    InputSimulator::Tap(kOnButton);  // idle again
    scene.RunFrames(2 + kPunchFrames);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(PunchButtonTest, NotInteractableUIButtonPunchesWithoutClickingButtonExtendedDoesNeither) {
    struct Case {
        std::string name;
        bool extended;
        bool groupBlocks;  // a canvas group above makes it not interactable, not the button
        bool punches;
    };
    const std::vector<Case> cases = {
        {"UIButton", false, false, true},
        {"ButtonExtended", true, false, false},
        {"ButtonExtended under a group", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        PunchButton* button = c.extended ? static_cast<PunchButton*>(MakeButton<ButtonExtended>())
                                         : MakeButton<UIButton>();
        if (c.groupBlocks) {
            // The group sits on the root above the button, whose own flag is not touched.
            root->AddComponent<engine::CanvasGroup>()->SetInteractable(false);
        } else {
            button->SetInteractable(false);
        }
        InputSimulator::Tap(kOnButton);
        scene.RunFrames(2 + kPunchFrames / 2);
        EXPECT_EQ(button->IsPunching(), c.punches);
        EXPECT_EQ(Scale().x > 1.0f, c.punches);
        scene.RunFrames(kPunchFrames);
        EXPECT_TRUE(clicks.empty());
        // The next case puts its button in the same place, so this one and its group are removed,
        // and a frame is run, before the next tap.
        engine::Destroy(button->GetObject());
        if (auto* group = root->GetComponent<engine::CanvasGroup>()) engine::Destroy(group);
        scene.RunFrames(1);
    }
}

TEST_F(PunchButtonTest, UIButtonShowsNoSelectionTintAfterAPressButtonExtendedKeepsItsTints) {
    engine::ColorBlock colors;
    colors.normalColor = {0.9f, 0.9f, 0.9f, 1.0f};
    colors.selectedColor = {0.2f, 0.4f, 1.0f, 1.0f};
    for (bool extended : {false, true}) {
        SCOPED_TRACE(extended ? "ButtonExtended" : "UIButton");
        PunchButton* button = extended ? static_cast<PunchButton*>(MakeButton<ButtonExtended>())
                                       : MakeButton<UIButton>();
        button->SetColors(colors);  // the screen design's tints, after the button was made
        InputSimulator::Tap(kOnButton);
        scene.RunFrames(3);
        // Both classes reach the selected state; they differ in the tint alone.
        ASSERT_EQ(button->CurrentSelectionState(), engine::SelectionState::Selected);
        EXPECT_EQ(image->Tint(), extended ? colors.selectedColor : colors.normalColor);
        engine::Destroy(button->GetObject());
        scene.RunFrames(1);
    }
}

TEST_F(PunchButtonTest, AButtonRemovedWhilePunchingNeverClicks) {
    auto* button = MakeButton<UIButton>();
    InputSimulator::Tap(kOnButton);
    scene.RunFrames(4);
    ASSERT_TRUE(button->IsPunching());
    // Two frames into the punch. The scale still runs back to 1, but the click due in frame 14
    // must not come, although the frames below go on to 16.
    engine::Destroy(button);  // the object, and the punch of its scale, stay
    scene.RunFrames(kPunchFrames);
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(Scale(), glm::vec3(1.0f));
}

}  // namespace
}  // namespace quillora
