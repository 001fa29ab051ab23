/*
 * Checks which direction a finished drag reports. Each case presses at one point, releases at
 * another and collects what the listener receives. The table shows that sideways distance decides:
 * 50 units either way is still None, anything further is Left or Right, and vertical travel does
 * not count.
 */
#include "quillora/ar/swip_detection.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/ui/image.h"
#include "tests/support/ui_fixture.h"

namespace quillora {
namespace {

using engine::InputSimulator;

struct SwipeCase {
    glm::vec2 from;
    glm::vec2 to;
    DraggedDirection raised;
};

class SwipDetectionTest : public ::testing::TestWithParam<SwipeCase> {};

// Drags over the swipe area, moving in one step so that only the distance
// between press and release is measured.
TEST_P(SwipDetectionTest, RaisesTheDirectionOfEveryFinishedDrag) {
    testing_support::UiFixture ui;
    engine::Object* area = ui.Element("SwipeArea", 0, 0, 1080, 1920);
    area->AddComponent<engine::Image>();
    auto* swipe = area->AddComponent<SwipDetection>();
    std::vector<DraggedDirection> raised;
    swipe->dragPage.AddListener([&](DraggedDirection d) { raised.push_back(d); });

    InputSimulator::Drag(GetParam().from, GetParam().to, 1);
    // The simulated drag is spread over queued frames, and one more frame runs after the last of
    // them.
    ui.scene.RunFrames(InputSimulator::PendingFrames() + 1);

    // Comparing the whole list also demands exactly one event: a drag that is too short reports
    // None instead of staying silent.
    EXPECT_EQ(raised, std::vector<DraggedDirection>{GetParam().raised});
}

INSTANTIATE_TEST_SUITE_P(
    Distances, SwipDetectionTest,
    ::testing::Values(SwipeCase{{500, 900}, {450, 900}, DraggedDirection::None},     // exactly -50
                      SwipeCase{{500, 900}, {449.5f, 900}, DraggedDirection::Left},  // -50.5
                      SwipeCase{{500, 900}, {550, 900}, DraggedDirection::None},     // exactly +50
                      SwipeCase{{500, 900}, {551, 1400}, DraggedDirection::Right},   // slanted
                      SwipeCase{{500, 300}, {500, 1800}, DraggedDirection::None}));  // vertical

}  // namespace
}  // namespace quillora
