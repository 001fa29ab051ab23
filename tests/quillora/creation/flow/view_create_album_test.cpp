/*
 * Checks how ViewCreateAlbum moves its three panels together, and which of its operations raise
 * the panels' show and hide events. Listeners on the panels write to one shared journal; Run
 * clears it, calls one operation, lets the slides end and returns what was written. The panels
 * keep their state from one Run to the next, so the steps within a test build on each other and
 * cannot be reordered freely.
 */
#include "quillora/creation/view_create_album.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ui/rect_transform.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Journal = std::vector<std::string>;

// The three creation screens, noting their show and hide events in order.
class ViewCreateAlbumTest : public ::testing::Test {
  protected:
    ViewCreateAlbumTest() {
        const std::array<std::string, 3> names = {"select", "review", "cover"};
        for (std::size_t i = 0; i < names.size(); ++i) {
            screens[i] = testing_support::MakePanel(scene.Scene(), names[i]);
            // With animation on, the plain forms slide over several frames while the instant forms
            // do not, so both ways are exercised.
            screens[i]->SetShowWithAnimation(true);
            screens[i]->SetHideWithAnimation(true);
            // The name is copied into the listener because the names array is gone once the
            // constructor returns.
            screens[i]->OnShow().AddListener(
                [this, name = names[i]] { journal.push_back("show " + name); });
            screens[i]->OnHide().AddListener(
                [this, name = names[i]] { journal.push_back("hide " + name); });
        }
        creation = scene.CreateObject("Creation")->AddComponent<ViewCreateAlbum>();
        // This order decides the order of the expected events and the meaning of the indexes used
        // with X and screens.
        creation->SetViews(screens[0], screens[1], screens[2]);
        scene.RunFrames(1);
    }
    // What `operation` raises once every slide ended.
    Journal Run(void (ViewCreateAlbum::*operation)()) {
        // Clearing first keeps the events of an earlier operation out of this result.
        journal.clear();
        (creation->*operation)();
        // The same wait follows the instant forms, so an event that they raised late would be seen
        // too.
        scene.RunFrames(120);
        return journal;
    }
    std::vector<bool> Active() const {
        std::vector<bool> active;
        for (auto* screen : screens) active.push_back(screen->GetObject()->ActiveSelf());
        return active;
    }
    // The horizontal place of a panel: 0 when it is on screen, below 0 when it has gone out to the
    // left.
    float X(int screen) const {
        return screens[screen]
            ->GetObject()
            ->GetComponent<engine::RectTransform>()
            ->AnchoredPosition()
            .x;
    }

    testing_support::TestScene scene;
    std::array<UIView*, 3> screens{};
    ViewCreateAlbum* creation = nullptr;
    Journal journal;
};

TEST_F(ViewCreateAlbumTest, TheFullFormsRaiseEachScreensEventInOrder) {
    // Starting from deactivated objects shows that ShowAllView also activates them, not just moves
    // them.
    for (auto* screen : screens) screen->SetActiveObject(false);
    EXPECT_THAT(Run(&ViewCreateAlbum::ShowAllView),
                ElementsAre("show select", "show review", "show cover"));
    EXPECT_THAT(Active(), ElementsAre(true, true, true));
    EXPECT_THAT(Run(&ViewCreateAlbum::HideAllView),
                ElementsAre("hide select", "hide review", "hide cover"));
    // Being hidden is asked of the view itself, because the object's active flag does not tell it,
    // as the instant form below shows.
    EXPECT_FALSE(screens[1]->IsViewActive());

    for (auto* screen : screens) screen->SetActiveObject(false);
    EXPECT_THAT(Run(&ViewCreateAlbum::HideAllViewInstantly),
                ElementsAre("hide select", "hide review", "hide cover"));
    // Hiding is not deactivating: the objects were switched off just above and are active after
    // the instant hide.
    EXPECT_THAT(Active(), ElementsAre(true, true, true));
    EXPECT_THAT(Run(&ViewCreateAlbum::ShowAllViewInstantly),
                ElementsAre("show select", "show review", "show cover"));
    EXPECT_TRUE(screens[2]->IsViewActive());
}

TEST_F(ViewCreateAlbumTest, TheMovesRaiseNoEventAndTheDisablesEndDeactivated) {
    // The typed empty journal stands for no events at all; the moves change position and active
    // flags without telling the listeners.
    const Journal none;
    EXPECT_THAT(Run(&ViewCreateAlbum::DisableAllView), ElementsAreArray(none));
    EXPECT_THAT(Active(), ElementsAre(false, false, false));
    EXPECT_LT(X(0), 0.0f);  // out to the left

    EXPECT_THAT(Run(&ViewCreateAlbum::EnableAllView), ElementsAreArray(none));
    EXPECT_THAT(Active(), ElementsAre(true, true, true));
    // Enabling has to undo both effects of disabling, the inactive flag and the place out to the
    // left.
    EXPECT_FLOAT_EQ(X(1), 0.0f);

    EXPECT_THAT(Run(&ViewCreateAlbum::DisableAllViewInstantly), ElementsAreArray(none));
    EXPECT_THAT(Active(), ElementsAre(false, false, false));
    // The instant form must end in the same place as the slide, although no animation takes the
    // panel there.
    EXPECT_LT(X(2), 0.0f);

    EXPECT_THAT(Run(&ViewCreateAlbum::EnableAllViewInstantly), ElementsAreArray(none));
    EXPECT_THAT(Active(), ElementsAre(true, true, true));
    EXPECT_FLOAT_EQ(X(0), 0.0f);
}

}  // namespace
}  // namespace quillora
