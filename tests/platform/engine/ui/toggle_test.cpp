/*
 * Checks a toggle by itself, then three of them in a group that keeps one on. The toggles stand
 * side by side and are switched by simulated taps or from code, and their callbacks write into one
 * log. The log shows the order of the changes between toggles, and also which changes are made
 * without a report.
 */
#include "platform/engine/ui/toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/toggle_group.h"
#include "tests/support/ui_fixture.h"

namespace {

class ToggleTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    engine::Toggle* MakeToggle(int index) {
        engine::Object* object =
            Element("Toggle" + std::to_string(index), 100.0f + 200.0f * index, 100, 100, 100);
        object->AddComponent<engine::Image>();
        auto* toggle = object->AddComponent<engine::Toggle>();
        toggle->SetGraphic(Element("Check", 0, 0, 50, 50, object)->AddComponent<engine::Image>());
        toggle->OnValueChanged().AddListener([this, index](bool on) {
            log.push_back(std::to_string(index) + (on ? " on" : " off"));
        });
        return toggle;
    }

    void TapToggle(int index) {
        engine::InputSimulator::Tap({150.0f + 200.0f * index, 150});
        scene.RunFrames(2);
    }

    std::vector<std::string> log;
};

TEST_F(ToggleTest, ClickFlipsAndShowsTheCheckMark) {
    auto* toggle = MakeToggle(0);
    // An off toggle hides its mark by making the tint transparent; the graphic stays in place.
    EXPECT_EQ(toggle->GetGraphic()->Tint().a, 0.0f);
    TapToggle(0);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(toggle->GetGraphic()->Tint().a, 1.0f);
    // State and mark change but no callback runs, so "0 on" remains the only log entry.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(toggle->GetGraphic()->Tint().a, 0.0f);
    toggle->SetInteractable(false);
    TapToggle(0);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(log, (std::vector<std::string>{"0 on"}));
}

TEST_F(ToggleTest, GroupKeepsOneOnAndTurnsTheOthersOff) {
    auto* group = scene.CreateObject("Group")->AddComponent<engine::ToggleGroup>();
    std::vector<engine::Toggle*> toggles{MakeToggle(0), MakeToggle(1), MakeToggle(2)};
    for (auto* t : toggles) t->SetGroup(group);
    // The toggles join while all are off. The group turns one on by the end of this frame and
    // reports it as "0 on".
    scene.RunFrames(1);
    EXPECT_TRUE(toggles[0]->IsOn()) << "a group that may not be all off starts with the first on";

    TapToggle(2);
    EXPECT_EQ(group->ActiveToggles(), (std::vector<engine::Toggle*>{toggles[2]}));
    TapToggle(2);  // the one that is on stays on
    EXPECT_TRUE(toggles[2]->IsOn());
    // The group still turns toggle 2 off, and that is silent too: neither change appears in the
    // log.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_FALSE(toggles[2]->IsOn());
    // "0 off" comes before "2 on": the old toggle reports before the new one does.
    EXPECT_EQ(log, (std::vector<std::string>{"0 on", "0 off", "2 on"}));

    log.clear();
    // This overrides the rule that one stays on, and unlike the silent change above it is
    // reported.
    group->SetAllTogglesOff();
    EXPECT_FALSE(group->AnyTogglesOn());
    // Once switching off is allowed, the toggle that is on can be turned off and no other takes
    // its place.
    group->SetAllowSwitchOff(true);
    toggles[0]->SetIsOn(true);
    toggles[0]->SetIsOn(false);
    EXPECT_EQ(log, (std::vector<std::string>{"1 off", "0 on", "0 off"}));
}

}  // namespace
