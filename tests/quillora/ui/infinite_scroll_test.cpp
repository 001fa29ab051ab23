/*
 * Exercises a list that shows many entries through a small pool of items, giving items new entries
 * as the content scrolls. Initialize starts a build that adds one item per frame, so tests run at
 * least that many frames before they scroll. They scroll by moving the content and running a
 * frame, in which the scroll view notifies the list. One record collects the indexes the list
 * reports as filled, and a helper reads which entry each child shows at the moment.
 */
#include "quillora/ui/infinite_scroll.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/ui/button.h"
#include "platform/engine/ui/pointer_event_data.h"
#include "platform/engine/ui/scroll_rect.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;

// A 1000 x 1000 viewport whose pivot is its centre; items carry a button.
class InfiniteScrollTest : public ::testing::Test, public testing_support::UiFixture {
  protected:
    InfiniteScrollTest() {
        auto* viewport = Element("Albums", 40, 400, 1000, 1000);
        engine::RectTransform::Ensure(viewport)->SetPivot({0.5f, 0.5f});
        scroll = viewport->AddComponent<engine::ScrollRect>();
        scroll->SetHorizontal(false);
        // Lets ScrollBy push the content past both ends without being pulled back, which the end
        // checks rely on.
        scroll->SetMovementType(engine::MovementType::Unrestricted);
        content = engine::RectTransform::Ensure(viewport->CreateChild("Content"));
        // Tied to the viewport's top edge and stretched over its width. An anchored y of 0
        // therefore shows the first entry, and a larger y moves towards later ones.
        content->SetAnchorMin({0.0f, 1.0f});
        content->SetAnchorMax({1.0f, 1.0f});
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({0.0f, 0.0f});
        scroll->SetContent(content);
        grid = viewport->AddComponent<InfiniteScroll>();
        // The template adds only the button. The InfiniteItem that ShownIndexes reads has to come
        // from the list itself.
        grid->SetItemTemplate([](engine::Object* parent) {
            auto* item = parent->CreateChild("Cell");
            engine::RectTransform::Ensure(item);
            item->AddComponent<engine::Button>();
            return item;
        });
        grid->indexChanged().AddListener(
            [this](int index, engine::Object*) { filled.push_back(index); });
    }

    // Moves the content up by `units` (towards later entries) and lets the
    // scroll view report it.
    void ScrollBy(float units) {
        content->SetAnchoredPosition(content->AnchoredPosition() + glm::vec2(0.0f, units));
        scene.RunFrames(1);
    }
    // Reads the children in their order and does not sort, so an expected run such as 2 to 11 also
    // shows that a recycled item moves to its new place among them.
    std::vector<int> ShownIndexes() const {
        std::vector<int> shown;
        for (int i = 0; i < content->ChildCount(); ++i) {
            shown.push_back(content->GetChild(i)->GetObject()->GetComponent<InfiniteItem>()->index);
        }
        return shown;
    }

    engine::ScrollRect* scroll = nullptr;
    engine::RectTransform* content = nullptr;
    InfiniteScroll* grid = nullptr;
    std::vector<int> filled;
};

TEST_F(InfiniteScrollTest, SizesCellsAndBuildsThePoolOneItemPerFrame) {
    struct Case {
        int columns, entries, pool;
        int itemWidth, itemHeight, rows, builtPool;
        float contentHeight;
    };
    // Cells are 50 apart, so four columns in a width of 1000 get (1000 - 3 * 50) / 4 = 212.5, cut
    // to 212. A single column keeps the set height of 100, while several columns make square
    // cells. 30 entries in 4 columns need 8 rows, the last one half full. The pool stops at the
    // entry count when that is smaller, as with 2 entries for 10 items.
    for (const Case& c : {Case{1, 50, 10, 1000, 100, 50, 10, 50 * 100 + 49 * 50},
                          Case{4, 30, 24, 212, 212, 8, 24, 8 * 212 + 7 * 50},
                          Case{3, 10, 10, 300, 300, 4, 10, 4 * 300 + 3 * 50},
                          Case{3, 2, 10, 300, 300, 1, 2, 300}, Case{2, 0, 10, 475, 475, 0, 0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.columns << " columns, " << c.entries << " entries");
        // One list serves all cases, so the items of the case before are taken down first. On the
        // first pass this runs before any Initialize.
        grid->DeInitizalize();
        scene.RunFrames(1);
        filled.clear();
        grid->SetColumnCount(c.columns);
        grid->SetItemHeight(100);
        grid->SetFillItemCount(c.pool);
        grid->Initialize(c.entries);
        // Before each frame the pool holds as many items as frames have run. Without entries the
        // loop is skipped, and the list must not be building at all.
        for (int frame = 0; frame < c.builtPool; ++frame) {
            EXPECT_TRUE(grid->IsBuilding());
            EXPECT_EQ(grid->PoolSize(), frame);
            scene.RunFrames(1);
        }
        EXPECT_FALSE(grid->IsBuilding());
        EXPECT_EQ(grid->PoolSize(), c.builtPool);
        EXPECT_EQ(grid->ItemWidth(), c.itemWidth);
        EXPECT_EQ(grid->ItemHeight(), c.itemHeight);
        EXPECT_EQ(grid->RowCount(), c.rows);
        EXPECT_EQ(content->Height(), c.contentHeight);
        EXPECT_EQ(static_cast<int>(filled.size()), c.builtPool);
        if (c.entries == 10) {  // entry 9 of a 3-column grid: row 3, column 0
            EXPECT_EQ(*grid->IndexPosition(9), glm::vec2(0.0f, -3 * 350.0f));
        }
        // One past the last entry has no position; for the empty list that is already index 0.
        EXPECT_EQ(grid->IndexPosition(c.entries), nullptr);
    }
}

TEST_F(InfiniteScrollTest, RecyclesOneRowPerNotificationAndStopsAtBothEnds) {
    grid->Initialize(50);  // one column, 100 high, 50 apart, 10 items: margin 750
    scene.RunFrames(11);
    EXPECT_THAT(ShownIndexes(), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
    filled.clear();

    // The content's top starts 500 above the pivot, so 450 more make 950. Entries 0 and 1 lie
    // beyond the margin of 750, entry 2 at 650 does not. Two rows have to move, one per
    // notification, so the next nudge brings entry 11 and the one after it nothing.
    ScrollBy(450);  // three rows at once: entry 0's top is 950 above the pivot, 1's 800
    EXPECT_THAT(filled, ElementsAre(10));
    ScrollBy(1);  // the pool catches up while the content keeps moving
    EXPECT_THAT(filled, ElementsAre(10, 11));
    ScrollBy(1);
    EXPECT_THAT(filled, ElementsAre(10, 11));
    EXPECT_EQ(grid->FirstIndex(), 2);
    EXPECT_THAT(ShownIndexes(), ElementsAre(2, 3, 4, 5, 6, 7, 8, 9, 10, 11));

    // Moves 9000 units over content 7450 high. The first index stops at 50 - 10 = 40, where the
    // last item shows entry 49.
    for (int i = 0; i < 60; ++i) ScrollBy(150);  // far past the end
    EXPECT_EQ(grid->FirstIndex(), 40);
    EXPECT_EQ(ShownIndexes().back(), 49);
    for (int i = 0; i < 80; ++i) ScrollBy(-150);  // far past the start
    EXPECT_EQ(grid->FirstIndex(), 0);
    EXPECT_THAT(ShownIndexes(), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
    // Items were reused all the way there and back: none added, none lost.
    EXPECT_EQ(grid->PoolSize(), 10);
    EXPECT_EQ(content->ChildCount(), 10);
}

TEST_F(InfiniteScrollTest, ANewListOpensAtItsFirstEntry) {
    grid->Initialize(50);
    scene.RunFrames(11);
    for (int i = 0; i < 20; ++i) ScrollBy(150);
    // The list is replaced 3000 units down and with no frame in between, so the return to the top
    // must come from the list, not from the test.
    grid->DeInitizalize();
    grid->Initialize(30);
    scene.RunFrames(11);
    EXPECT_EQ(content->AnchoredPosition().y, 0.0f);
    EXPECT_THAT(ShownIndexes(), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
}

TEST_F(InfiniteScrollTest, AShortListNeverRecyclesForward) {
    grid->Initialize(4);
    scene.RunFrames(5);
    filled.clear();
    // Four entries make a pool of four, so entry 3 is already shown and no item has a later entry
    // to move to, even when 1500 units carry them all out of view.
    for (int i = 0; i < 10; ++i) ScrollBy(150);
    EXPECT_TRUE(filled.empty());
    EXPECT_EQ(grid->FirstIndex(), 0);
}

TEST_F(InfiniteScrollTest, AClickReportsTheIndexTheItemShowsNow) {
    std::vector<int> clicks;
    grid->itemClick().AddListener([&](int index, engine::Object*) { clicks.push_back(index); });
    grid->Initialize(50);
    scene.RunFrames(11);
    // Holds on to the object that shows entry 0. The click must report the entry it has been given
    // since, so an index fixed when the item was made would fail.
    auto* firstItem = content->GetChild(0)->GetObject();
    ScrollBy(450);  // the first item now shows entry 10
    engine::PointerEventData click;
    firstItem->GetComponent<engine::Button>()->OnPointerClick(click);
    EXPECT_THAT(clicks, ElementsAre(10));
}

TEST_F(InfiniteScrollTest, ANewListDuringABuildStartsOverAndClearsWhatWasMade) {
    grid->Initialize(20);
    scene.RunFrames(3);  // three items made
    EXPECT_EQ(grid->PoolSize(), 3);
    grid->Initialize(5);
    scene.RunFrames(3);  // one frame per old item, then destroyed at the frame's end
    EXPECT_EQ(content->ChildCount(), 0);
    scene.RunFrames(5);
    EXPECT_EQ(content->ChildCount(), 5);
    // The record was not cleared after the first build, so this also shows that its three items
    // were never reported.
    EXPECT_THAT(filled, ElementsAre(0, 1, 2, 3, 4));
    grid->DeInitizalize();
    scene.RunFrames(1);
    EXPECT_EQ(content->ChildCount(), 0);
    // Index 0 was valid a moment ago; its position goes when the list is taken down.
    EXPECT_EQ(grid->IndexPosition(0), nullptr);
}

}  // namespace
}  // namespace quillora
