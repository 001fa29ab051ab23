/*
 * Builds small screens out of elements, runs scene frames so that the components do their work,
 * and reads back sizes, positions, toggle states and event counts. Pointer input goes through
 * InputSimulator and takes effect as frames run, so frames are run between a gesture and its
 * checks. The swiper tests share a fixture in which strip position, page number and indicators
 * must agree after a swipe, a tap on an indicator or a reset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/grid_layout_group.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/ui/toggle_group.h"
#include "quillora/core/local_saver.h"
#include "quillora/ui/button_open_url.h"
#include "quillora/ui/grid_auto_cell_size.h"
#include "quillora/ui/hide_in_runtime.h"
#include "quillora/ui/swipe_right_trigger_event.h"
#include "quillora/ui/text_click.h"
#include "quillora/ui/ui_panel_swiper.h"
#include "quillora/ui/ui_toggle_extention.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

using engine::InputSimulator;
using SaverVar = LocalSaver::SaverVar;

class LayoutComponentsTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    testing_support::TempDataPath data;
};

TEST_F(LayoutComponentsTest, GridCellsFitTheWidthOnlyForAFixedColumnCount) {
    // With a fixed column count the expected width is (1000 - (spacing + left + right padding) *
    // 2) / 3, and the height follows at the designed ratio. The first case gives (1000 - 20 * 2) /
    // 3 = 320. In the second, 500 * 2 leaves nothing to divide, so 1000 / 3 is expected instead of
    // 0. Flexible keeps the designed size.
    struct Case {
        engine::GridConstraint constraint;
        glm::vec2 designed;
        float spacing;
        int padding;
        glm::vec2 cell;
    };
    for (const Case& c : {
             Case{engine::GridConstraint::FixedColumnCount, {100, 100}, 20, 0, {320, 320}},
             // Spacing of the whole width leaves the width split in three.
             Case{engine::GridConstraint::FixedColumnCount,
                  {100, 100},
                  500,
                  0,
                  {1000.0f / 3, 1000.0f / 3}},
             // Not square: (1000 - (20 + 10 + 10) * 2) / 3 wide, at the designed 2:1.
             Case{engine::GridConstraint::FixedColumnCount,
                  {200, 100},
                  20,
                  10,
                  {306.6667f, 153.3333f}},
             Case{engine::GridConstraint::Flexible, {100, 100}, 20, 0, {100, 100}},
         }) {
        SCOPED_TRACE(::testing::Message() << "spacing " << c.spacing << " cell " << c.designed.x);
        auto* object = Element("Grid", 0, 0, 1000, 600);
        auto* grid = object->AddComponent<engine::GridLayoutGroup>();
        grid->SetConstraint(c.constraint);
        grid->SetConstraintCount(3);
        grid->SetCellSize(c.designed);
        grid->SetSpacing({c.spacing, c.spacing});
        grid->SetPadding({c.padding, c.padding, 0, 0});
        auto* cells = object->AddComponent<GridAutoCellSize>();
        auto* child = engine::RectTransform::Ensure(object->CreateChild("Cell"));
        // The cells are resized during this frame, after the grid has all its settings; the child
        // is then read without another frame.
        scene.RunFrames(1);
        EXPECT_NEAR(grid->CellSize().x, c.cell.x, 0.01f);
        EXPECT_NEAR(grid->CellSize().y, c.cell.y, 0.01f);
        // Laid out again at once: the child has the new size.
        EXPECT_NEAR(child->Width(), c.cell.x, 0.01f);
        // A direct call squares the cell: the 306.67 by 153.33 of the 2:1 case gets equal sides,
        // so the designed ratio does not survive this second sizing.
        cells->UpdateCellSize();
        if (c.constraint == engine::GridConstraint::FixedColumnCount) {
            EXPECT_NEAR(grid->CellSize().x, grid->CellSize().y, 0.01f);
        }
        // Detaches this grid, so that the next case lays out its own in the same scene without it
        // alongside.
        object->GetTransform()->SetParent(nullptr);
    }
}

// A 1000-wide strip of four panes in a viewport, with its four indicators.
class PanelSwiperTest : public LayoutComponentsTest {
  protected:
    // The panes are created on top of each other at x 0; the swiper spaces them. It gets the
    // toggle group before the first frame, because pane and toggle counts are compared by the end
    // of that frame.
    PanelSwiperTest() {
        auto* viewport = Element("Viewport", 0, 500, 1000, 800);
        auto* strip = Element("Pages", 0, 0, 1000, 800, viewport);
        for (int i = 0; i < 4; ++i) {
            Element("Page", 0, 0, 1000, 800, strip)->AddComponent<engine::Image>();
        }
        auto* dots = Element("Dots", 0, 100, 400, 100);
        auto* group = dots->AddComponent<engine::ToggleGroup>();
        for (int i = 0; i < 4; ++i) {
            auto* dot = Element("Dot", static_cast<float>(i) * 100, 0, 100, 100, dots);
            dot->AddComponent<engine::Image>();
            auto* toggle = dot->AddComponent<engine::Toggle>();
            toggle->SetGroup(group);
            toggles.push_back(toggle);
        }
        swiper = strip->AddComponent<UIPanelSwiper>();
        swiper->SetToggleGroup(group);
        root = engine::RectTransform::Ensure(strip);
        scene.RunFrames(1);
    }
    // Settles any page animation (0.35 s).
    void Settle() { scene.RunFrames(30); }
    float StripX() const { return root->AnchoredPosition().x; }
    // Both points lie at y 900, inside the viewport's 500 to 1300. Six frames deliver the
    // four-step drag, and Settle then waits longer than the page animation.
    void Swipe(float fromX, float toX) {
        InputSimulator::Drag({fromX, 900}, {toX, 900}, 4);
        scene.RunFrames(6);
        Settle();
    }
    // The lowest index that is on, or -1 for none; it relies on the toggle group to keep a single
    // one on.
    int OnToggle() const {
        for (std::size_t i = 0; i < toggles.size(); ++i) {
            if (toggles[i]->IsOn()) return static_cast<int>(i);
        }
        return -1;
    }

    UIPanelSwiper* swiper = nullptr;
    engine::RectTransform* root = nullptr;
    std::vector<engine::Toggle*> toggles;
};

TEST_F(PanelSwiperTest, LaysThePanesSideBySideAndTurnsAtTheThreshold) {
    EXPECT_EQ(root->GetChild(3)->GetObject()->GetTransform()->LocalPosition().x -
                  root->GetChild(0)->GetObject()->GetTransform()->LocalPosition().x,
              3000.0f);
    EXPECT_EQ(OnToggle(), 0);
    // The percentages are of the 1000-wide pane: 190 / 1000 stays, 200 / 1000 turns, so the
    // threshold itself already counts.
    Swipe(800, 610);  // 19 %: springs back
    EXPECT_EQ(swiper->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(StripX(), 0.0f);
    Swipe(800, 600);  // 20 %: the next page
    EXPECT_EQ(swiper->CurrentPage(), 1);
    EXPECT_FLOAT_EQ(StripX(), -1000.0f);
    EXPECT_EQ(OnToggle(), 1);
    Swipe(300, 700);  // to the right: back
    EXPECT_EQ(swiper->CurrentPage(), 0);
    Swipe(300, 900);  // the first page has nothing before it
    EXPECT_EQ(swiper->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(StripX(), 0.0f);
}

TEST_F(PanelSwiperTest, TheStripFollowsTheFingerAndTheLastPageSpringsBack) {
    toggles[3]->SetIsOn(true);
    Settle();
    ASSERT_EQ(swiper->CurrentPage(), 3);
    InputSimulator::Press({900, 900});
    InputSimulator::Move({700, 900});
    InputSimulator::Move({400, 900});
    scene.RunFrames(3);
    // The offset counts from the press point, not from where the drag was recognised: -3000 + (400
    // - 900) = -3500, beyond the last page's place.
    EXPECT_FLOAT_EQ(StripX(), 400.0f - 900.0f - 3000.0f);
    InputSimulator::Release({400, 900});
    scene.RunFrames(1);
    Settle();
    EXPECT_EQ(swiper->CurrentPage(), 3);
    EXPECT_FLOAT_EQ(StripX(), -3000.0f);
}

TEST_F(PanelSwiperTest, TappingTheThirdIndicatorMovesToPageTwo) {
    // The third dot covers x 200 to 300 and y 100 to 200. Its index, 2, is the page number, as
    // pages count from 0.
    InputSimulator::Tap({250, 150});
    scene.RunFrames(2);
    Settle();
    EXPECT_EQ(swiper->CurrentPage(), 2);
    EXPECT_FLOAT_EQ(StripX(), -2000.0f);
}

TEST_F(PanelSwiperTest, ResetGoesBackAtOnceAndClearsTheTutorialFlagEvenOnPageZero) {
    LocalSaver::SetBool(SaverVar::Tutorial, true);
    // Already on page 0, where nothing has to move; the flag must be cleared all the same.
    swiper->ResetPosition();
    EXPECT_FALSE(LocalSaver::GetBool(SaverVar::Tutorial));
    toggles[2]->SetIsOn(true);
    Settle();
    LocalSaver::SetBool(SaverVar::Tutorial, true);
    // No frame runs between this call and the checks, so the strip must jump to 0 rather than
    // slide, and the first indicator must be on when the call returns.
    swiper->ResetPosition();
    EXPECT_EQ(swiper->CurrentPage(), 0);
    EXPECT_FLOAT_EQ(StripX(), 0.0f);
    EXPECT_EQ(OnToggle(), 0);
    EXPECT_FALSE(LocalSaver::GetBool(SaverVar::Tutorial));
}

TEST_F(LayoutComponentsTest, MismatchedIndicatorsAreReported) {
    auto* strip = Element("Pages", 0, 0, 1000, 800);
    // One pane against a group without toggles: 1 != 0 is logged in the first frame.
    Element("Page", 0, 0, 1000, 800, strip);
    auto* group = Element("Dots", 0, 0, 100, 100)->AddComponent<engine::ToggleGroup>();
    strip->AddComponent<UIPanelSwiper>()->SetToggleGroup(group);
    scene.RunFrames(1);
    EXPECT_TRUE(scene.Log().Contains("UIPanelSwiper, _toggles.Count != _panes.Count"));
}

TEST_F(LayoutComponentsTest, ExtraCheckmarksFollowTheToggle) {
    auto* object = Element("Pick", 0, 0, 100, 100);
    object->AddComponent<engine::Image>();
    auto* toggle = object->AddComponent<engine::Toggle>();
    auto* first = Element("Mark1", 0, 0, 10, 10, object)->AddComponent<engine::Image>();
    auto* second = Element("Mark2", 0, 0, 10, 10, object)->AddComponent<engine::Image>();
    object->AddComponent<UIToggleExtention>()->SetAdditionalCheckmarks({first, second});
    scene.RunFrames(1);
    EXPECT_FALSE(first->Enabled());
    EXPECT_FALSE(second->Enabled());
    InputSimulator::Tap({50, 50});
    scene.RunFrames(2);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(first->Enabled());
    EXPECT_TRUE(second->Enabled());
    toggle->SetIsOn(false);
    EXPECT_FALSE(second->Enabled());
}

TEST_F(LayoutComponentsTest, ClicksAndLeftwardSwipesRaiseTheirEvents) {
    auto* text = Element("Terms", 0, 0, 400, 100);
    text->AddComponent<engine::Image>();
    int clicks = 0;
    text->AddComponent<TextClick>()->onClick().AddListener([&] { ++clicks; });
    auto* area = Element("Area", 0, 1000, 1000, 500);
    area->AddComponent<engine::Image>();
    // Despite its name, RightSwipe is raised by a drag that ends to the left of its start.
    int swipes = 0;
    area->AddComponent<SwipeRightTriggerEvent>()->RightSwipe().AddListener([&] { ++swipes; });
    scene.RunFrames(1);

    InputSimulator::Tap({100, 50});
    scene.RunFrames(2);
    EXPECT_EQ(clicks, 1);

    InputSimulator::Drag({600, 1200}, {599, 1200}, 1);  // a pixel to the left is enough
    scene.RunFrames(3);
    EXPECT_EQ(swipes, 0) << "a pixel is within the drag threshold, so it is no drag";
    // Start and end decide: 600 to 400 raises the event, 400 to 700 does not, and 500 to 300 and
    // back ends level, so its leftward half does not count.
    InputSimulator::Drag({600, 1200}, {400, 1200}, 3);
    scene.RunFrames(5);
    EXPECT_EQ(swipes, 1);
    InputSimulator::Drag({400, 1200}, {700, 1200}, 3);                  // rightwards
    InputSimulator::DragPath({{500, 1200}, {300, 1200}, {500, 1200}});  // back where it started
    scene.RunFrames(9);
    EXPECT_EQ(swipes, 1);
}

TEST_F(LayoutComponentsTest, DesignAidsHideOutsideTheEditorAndUrlButtonsOpenTheirAddress) {
    auto* guide = scene.CreateObject("Guide");
    // The object goes inactive while the component is being added, with no frame run, so the
    // editor flag has to be set before AddComponent to make a difference.
    guide->AddComponent<HideInRuntime>();
    EXPECT_FALSE(guide->ActiveSelf());
    engine::Application::SetEditor(true);
    auto* kept = scene.CreateObject("Guide");
    kept->AddComponent<HideInRuntime>();
    EXPECT_TRUE(kept->ActiveSelf());
    // The flag is static, so it is put back before the rest of this test and any later one in the
    // process.
    engine::Application::SetEditor(false);

    auto* store = Element("Store", 0, 0, 300, 100);
    store->AddComponent<engine::Image>();
    store->AddComponent<engine::Button>();
    store->AddComponent<ButtonOpenUrl>()->SetUrl("https://quillora.app/store");
    scene.RunFrames(1);
    // The record of opened addresses is static too; clearing it lets the check demand exactly one
    // opening.
    engine::Application::ClearOpenedUrls();
    InputSimulator::Tap({100, 50});
    scene.RunFrames(2);
    EXPECT_EQ(engine::Application::OpenedUrls(),
              std::vector<std::string>{"https://quillora.app/store"});
}

}  // namespace
}  // namespace quillora
