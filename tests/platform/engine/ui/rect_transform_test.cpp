/*
 * Checks how anchors, pivot, size and position make a rectangle, and how canvas units turn into
 * screen pixels and back. Changes to a rectangle or to the canvas scale are read back at once,
 * while a turn of the screen is given a frame to reach the canvas.
 */
#include "platform/engine/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/engine/screen.h"
#include "tests/support/ui_fixture.h"

namespace {

class RectTransformTest : public ::testing::Test, public testing_support::UiFixture {};

TEST_F(RectTransformTest, StretchedChildFollowsItsParentAndOffsetsMoveOneCorner) {
    engine::Object* panel = Element("Panel", 100, 200, 800, 1000);
    auto* child = engine::RectTransform::Ensure(panel->CreateChild("Bar"));
    child->SetAnchorMin({0.0f, 1.0f});
    child->SetAnchorMax({1.0f, 1.0f});
    child->SetPivot({0.0f, 1.0f});
    // The size adds to the span of the anchors: 800 - 100 = 700 wide, and 0 + 50 = 50 high.
    child->SetSizeDelta({-100.0f, 50.0f});
    child->SetAnchoredPosition({40.0f, -10.0f});
    EXPECT_FLOAT_EQ(child->Width(), 700.0f);
    // Offsets run from the anchors to the corners: the bottom is -10 - 50 = -60, the right edge 40
    // + 700 - 800 = -60.
    EXPECT_EQ(child->OffsetMin(), glm::vec2(40, -60));
    EXPECT_EQ(child->OffsetMax(), glm::vec2(-60, -10));

    auto corners = child->GetWorldCorners();  // in screen pixels
    // The panel's top is at 200 + 1000 = 1200, so the lower-left corner is at 100 + 40 and 1200 -
    // 60.
    EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(140, 1140));
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(840, 1190));

    child->SetOffsetMax({-300.0f, -10.0f});  // the right edge moves, the left stays
    EXPECT_EQ(child->OffsetMin(), glm::vec2(40, -60));
    // 800 - 40 - 300 = 460; with the parent at 1000 the same offsets leave 660.
    EXPECT_FLOAT_EQ(child->Width(), 460.0f);

    panel->GetComponent<engine::RectTransform>()->SetSizeDelta({1000.0f, 1000.0f});
    EXPECT_FLOAT_EQ(child->Width(), 660.0f) << "stretches with the parent";
}

TEST_F(RectTransformTest, RootCanvasCoversTheScreenInCanvasUnits) {
    canvas->SetScaleFactor(2.0f);
    auto* rect = canvas->GetRectTransform();
    // The 1080 x 1920 screen divided by the scale of 2.
    EXPECT_FLOAT_EQ(rect->Width(), 540.0f);
    EXPECT_FLOAT_EQ(rect->Height(), 960.0f);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    scene.RunFrames(1);
    EXPECT_FLOAT_EQ(rect->Width(), 960.0f);
    auto corners = rect->GetWorldCorners();
    EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(1920, 1080));

    engine::Object* element = Element("Box", 10, 10, 100, 100);  // canvas units
    glm::vec2 local;
    ASSERT_TRUE(
        element->GetComponent<engine::RectTransform>()->ScreenPointToLocalPoint({220, 220}, local));
    // Pixel 220 is canvas unit 110, which is 100 from the box's corner at 10.
    EXPECT_EQ(local, glm::vec2(100, 100));
    // The box covers pixels 20 to 220, its far edge included, so 221 is just outside.
    EXPECT_TRUE(element->GetComponent<engine::RectTransform>()->ContainsScreenPoint({220, 220}));
    EXPECT_FALSE(element->GetComponent<engine::RectTransform>()->ContainsScreenPoint({221, 100}));
}

}  // namespace
