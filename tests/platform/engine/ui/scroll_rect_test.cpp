/*
 * Checks how a scroll view moves its content: by normalized position, by a simulated drag and the
 * inertia after it, and at the ends of its range. The content's anchored y is the distance
 * scrolled, 0 at the top and 1500 at the bottom, while the normalized position runs the other way,
 * from 1 to 0. Input and motion advance with the frames, so several tests count frames exactly,
 * and a listener collects the reported positions.
 */
#include "platform/engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image.h"
#include "tests/support/ui_fixture.h"

namespace {

using engine::InputSimulator;

// A vertical list: a 400 x 500 viewport at (100, 100) over 2000 units of content, top at the top.
class ScrollRectTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    void SetUp() override {
        engine::Object* view = Element("Scroll", 100, 100, 400, 500);
        view->AddComponent<engine::Image>();
        scroll = view->AddComponent<engine::ScrollRect>();
        scroll->SetHorizontal(false);
        content = engine::RectTransform::Ensure(view->CreateChild("Content"));
        // The content hangs from the viewport's top edge and is as wide as the viewport. With the
        // pivot on its top edge, a positive y means scrolled towards the bottom.
        content->SetAnchorMin({0.0f, 1.0f});
        content->SetAnchorMax({1.0f, 1.0f});
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({0.0f, 2000.0f});
        content->SetAnchoredPosition({0.0f, 0.0f});
        scroll->SetContent(content);
        scroll->OnValueChanged().AddListener([this](glm::vec2 p) { changes.push_back(p); });
        scene.RunFrames(1);
    }

    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    std::vector<glm::vec2> changes;
};

TEST_F(ScrollRectTest, NormalizedPositionSpansTheScrollRange) {
    EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1.0f) << "top shown";
    scroll->SetNormalizedPosition({0.0f, 0.0f});
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 1500.0f) << "bottom shown: 2000 - 500 scrolled";
    scroll->SetVerticalNormalizedPosition(0.25f);
    // (1 - 0.25) * 1500 = 1125.
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 1125.0f);
    // Setting a position moves the content at once, but the report waits for the frame. The two
    // settings above therefore give one report, with the last value.
    EXPECT_TRUE(changes.empty());
    scene.RunFrames(1);
    ASSERT_EQ(changes.size(), 1u) << "one report per frame in which it moved";
    EXPECT_FLOAT_EQ(changes[0].y, 0.25f);
}

TEST_F(ScrollRectTest, DragMovesContentThenInertiaCarriesItAndSlowsDown) {
    int clicks = 0;
    // The cell fills the top 500 units of the content, the part in view, so the drag begins on a
    // button.
    engine::Object* cell = Element("Cell", 0, 1500, 400, 500, content->GetObject());
    cell->AddComponent<engine::Image>();
    cell->AddComponent<engine::Button>()->OnClick().AddListener([&] { ++clicks; });

    InputSimulator::Drag({300, 200}, {300, 500}, 30);  // 10 units up per frame: 600 units/s
    // One frame for the press, which moves nothing, and 30 for the moves: 30 * 10 = 300 units and
    // 30 reports.
    scene.RunFrames(31);                               // pressed, then the moves
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 300.0f) << "the content follows the finger";
    EXPECT_TRUE(scroll->IsDragging());
    EXPECT_EQ(changes.size(), 30u);

    scene.RunFrames(1);  // released
    EXPECT_FALSE(scroll->IsDragging());
    EXPECT_EQ(clicks, 0) << "a drag over a cell does not click it";
    float speed = scroll->Velocity().y;
    // The inertia starts close to the drag's 600 units per second, but below it.
    EXPECT_GT(speed, 500.0f);
    EXPECT_LT(speed, 600.0f);
    float released = content->AnchoredPosition().y;

    scene.RunFrames(10);
    EXPECT_GT(content->AnchoredPosition().y, released) << "keeps moving after release";
    EXPECT_LT(scroll->Velocity().y, speed) << "and slows down";
    EXPECT_EQ(changes.size(), 41u)
        << "one report per frame: 30 dragged, the release frame, 10 more";

    // The velocity must become exactly zero, not just small; otherwise the content would creep on
    // and the reports would not end.
    scene.RunUntil([&] { return scroll->Velocity().y == 0.0f; }, 600);
    std::size_t settled = changes.size();
    scene.RunFrames(5);
    EXPECT_EQ(changes.size(), settled) << "no report once it stopped";
}

TEST_F(ScrollRectTest, PressStopsTheMotion) {
    scroll->SetVelocity({0.0f, 2000.0f});
    scene.RunFrames(2);
    // The press alone ends the motion; no drag has to follow.
    InputSimulator::Press({300, 300});
    scene.RunFrames(1);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));
}

TEST_F(ScrollRectTest, EdgesHoldOrPullBackTheContent) {
    // Dragged down past the top: the elastic content lags the finger, then springs back.
    InputSimulator::Drag({300, 500}, {300, 200}, 1);
    // The press and the single move of 300 units down. The content follows by less than that,
    // since it is already at its top end.
    scene.RunFrames(2);
    float pulled = content->AnchoredPosition().y;
    EXPECT_LT(pulled, 0.0f);
    EXPECT_GT(pulled, -300.0f);
    // The release falls within these frames, and the content then has about a second to return to
    // the top.
    scene.RunFrames(60);
    EXPECT_NEAR(content->AnchoredPosition().y, 0.0f, 0.5f);

    // Clamped: inertia stops at the bottom end.
    scroll->SetMovementType(engine::MovementType::Clamped);
    // At 60 frames per second this is about 1667 units a frame, more than the whole range of 1500,
    // so the first step already overshoots the end.
    scroll->SetVelocity({0.0f, 100000.0f});
    scene.RunFrames(10);
    EXPECT_FLOAT_EQ(content->AnchoredPosition().y, 1500.0f);
    // Reaching the end also clears the velocity, so nothing keeps pushing against it.
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0.0f));
    EXPECT_FLOAT_EQ(changes.back().y, 0.0f);
}

}  // namespace
