/*
 * Checks where a grid layout puts its cells, both when a frame lays it out and when a rebuild is
 * forced. The fixture makes a 1000 x 1000 grid with five cells; the tests change a child or a
 * setting, let the layout run and compare corners worked out by hand. Positions are measured from
 * the grid's top-left corner with y pointing up, so a lower row has a more negative y.
 */
#include "platform/engine/ui/grid_layout_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/ui/layout_rebuilder.h"
#include "tests/support/ui_fixture.h"

namespace {

class GridLayoutGroupTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    void SetUp() override {
        gridObject = Element("Grid", 0, 0, 1000, 1000);
        grid = gridObject->AddComponent<engine::GridLayoutGroup>();
        grid->SetConstraint(engine::GridConstraint::FixedColumnCount);
        grid->SetConstraintCount(3);
        grid->SetCellSize({200.0f, 100.0f});
        grid->SetSpacing({20.0f, 10.0f});
        // 30 is the left inset and 40 the top one, which leaves 970 units of width for the
        // columns.
        grid->SetPadding({30, 0, 40, 0});
        for (int i = 0; i < 5; ++i)
            cells.push_back(engine::RectTransform::Ensure(gridObject->CreateChild("Cell")));
    }

    // The cell's top-left corner relative to the grid's top-left corner.
    glm::vec2 TopLeft(int i) const {
        // Index 1 is the top-left corner. Subtracting the grid's own corner makes the result
        // independent of where the grid stands.
        auto corners = cells[static_cast<std::size_t>(i)]->GetWorldCorners();
        auto gridCorners = grid->GetRectTransform()->GetWorldCorners();
        return glm::vec2(corners[1]) - glm::vec2(gridCorners[1]);
    }

    engine::Object* gridObject = nullptr;
    engine::GridLayoutGroup* grid = nullptr;
    std::vector<engine::RectTransform*> cells;
};

TEST_F(GridLayoutGroupTest, FixedColumnsFillRowsFromTheTopLeftAtTheLayoutStage) {
    cells[4]->SetPivot({0.0f, 0.0f});  // the pivot does not move a cell
    scene.RunFrames(1);
    // A column step is 200 + 20 and a row step 100 + 10: cell 4 sits in column 1, row 1, at 30 +
    // 220 = 250 and -(40 + 110) = -150.
    struct Case {
        int cell;
        glm::vec2 topLeft;
    } cases[] = {
        {0, {30, -40}}, {1, {250, -40}}, {2, {470, -40}}, {3, {30, -150}}, {4, {250, -150}}};
    for (const auto& c : cases) {
        EXPECT_EQ(TopLeft(c.cell), c.topLeft) << "cell " << c.cell;
        EXPECT_EQ(cells[static_cast<std::size_t>(c.cell)]->GetRect().Size(), glm::vec2(200, 100));
    }
}

TEST_F(GridLayoutGroupTest, RelaysOutWhenChildrenOrSettingsChange) {
    engine::LayoutRebuilder::ForceRebuildLayoutImmediate(grid->GetRectTransform());
    EXPECT_EQ(TopLeft(4), glm::vec2(250, -150)) << "placed at once when forced";
    cells[1]->GetObject()->SetActive(false);  // the later cells close the gap
    // The change only queues a rebuild; the cells move when the next frame runs it.
    EXPECT_TRUE(engine::LayoutRebuilder::HasPending());
    scene.RunFrames(1);
    EXPECT_EQ(TopLeft(2), glm::vec2(250, -40));
    EXPECT_EQ(TopLeft(4), glm::vec2(30, -150));

    cells[1]->GetObject()->SetActive(true);
    grid->SetChildAlignment(engine::TextAnchor::UpperCenter);
    scene.RunFrames(1);
    // Three columns of 200 plus two gaps of 20 take 640 of the 970 inside the padding.
    EXPECT_EQ(TopLeft(0), glm::vec2(30 + 165, -40));
    // 165 is half of the 330 units left over, and 220 is one column step.
    EXPECT_EQ(TopLeft(1), glm::vec2(30 + 165 + 220, -40));

    grid->SetConstraint(engine::GridConstraint::Flexible);  // as many as fit: (970 + 20) / 220 = 4
    grid->SetChildAlignment(engine::TextAnchor::UpperLeft);
    scene.RunFrames(1);
    // The fourth column starts at 30 + 3 * 220 = 690.
    EXPECT_EQ(TopLeft(3), glm::vec2(690, -40));
    EXPECT_EQ(TopLeft(4), glm::vec2(30, -150));

    grid->GetRectTransform()->SetSizeDelta({500.0f, 1000.0f});  // narrower: (470 + 20) / 220 = 2
    scene.RunFrames(1);
    EXPECT_EQ(TopLeft(2), glm::vec2(30, -150));
}

}  // namespace
