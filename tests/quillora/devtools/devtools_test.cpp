/*
 * Drives two developer components on a test scene and checks what they settle on or log. Simulated
 * touches are queued first and take effect only as scene frames run, so each test queues input,
 * runs enough frames to use it up, then reads the orbit's pitch or distance. The last test needs
 * no input: it builds an incomplete object, runs one frame and compares the logged errors.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "platform/engine/application.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/text.h"
#include "quillora/devtools/rot_test.h"
#include "quillora/devtools/test_scipt.h"
#include "tests/support/log_lines.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using engine::InputSimulator;

class RotTestTest : public ::testing::Test {
  protected:
    // The platform is set before RotTest is added, so the component starts out on Android. The
    // setting is static, hence the reset in the destructor; otherwise it would carry over into
    // later tests.
    RotTestTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        camera = scene.CreateObject("Camera");
        orbit = camera->AddComponent<RotTest>();
    }
    ~RotTestTest() override { engine::Application::SetPlatform(engine::RuntimePlatform::Other); }

    testing_support::TestScene scene;
    engine::Object* camera = nullptr;
    RotTest* orbit = nullptr;
};

TEST_F(RotTestTest, WithoutATargetOneIsMadeFiveUnitsAhead) {
    auto* target = scene.Scene().Find("Cam Target");
    ASSERT_NE(target, nullptr);
    EXPECT_NEAR(glm::distance(target->GetTransform()->Position(), glm::vec3(0, 0, -5)), 0.0f,
                1e-5f);
    EXPECT_FLOAT_EQ(orbit->CurrentDistance(), 5.0f);
}

TEST_F(RotTestTest, APitchDragStopsAtTheLimit) {
    for (float direction : {-1.0f, 1.0f}) {
        // 1000 pixels a frame turn by 10 degrees; far past 80 either way.
        std::vector<glm::vec2> path;
        // 21 points give 20 moves of 10 degrees, 200 in all. The second pass starts at the +80
        // left by the first, so it needs 160 degrees to reach -80.
        for (int i = 0; i <= 20; ++i) path.push_back({500.0f, 1000.0f + direction * 1000.0f * i});
        InputSimulator::DragPath(path);
        scene.RunFrames(static_cast<int>(path.size()) + 1);
        EXPECT_FLOAT_EQ(orbit->Pitch(), direction > 0 ? -80.0f : 80.0f);
    }
}

// One frame in which the first finger moves `closer` pixels towards the second.
void PinchStep(float from, float closer) {
    InputSimulator::Press({from, 1000}, 0);
    InputSimulator::Press({600, 1000}, 1);
    InputSimulator::Move({from + closer, 1000}, 0);
    InputSimulator::Release({from + closer, 1000}, 0);
    InputSimulator::Release({600, 1000}, 1);
}

TEST_F(RotTestTest, PinchingInMovesAwayWithinTheDistanceLimits) {
    scene.RunFrames(1);
    PinchStep(100, 100);
    // Five queued events and one frame more; the loop below allows for its steps in the same way,
    // with 30 * 5 + 1.
    scene.RunFrames(6);
    EXPECT_GT(orbit->DesiredDistance(), 5.0f);
    struct Case {
        float from, closer, limit;
    };
    // The second finger rests at x = 600. Moving the first from 100 to 500 narrows the gap from
    // 500 to 100 pixels and pushes the camera out to 20; moving it from 500 to 100 widens the gap
    // again and pulls it in to 0.6.
    for (const Case& c : {Case{100, 400, 20.0f}, Case{500, -400, 0.6f}}) {
        for (int i = 0; i < 30; ++i) PinchStep(c.from, c.closer);
        scene.RunFrames(30 * 5 + 1);
        EXPECT_FLOAT_EQ(orbit->DesiredDistance(), c.limit);
        EXPECT_GE(orbit->CurrentDistance(), 0.6f);
        EXPECT_LE(orbit->CurrentDistance(), 20.0f);
    }
}

TEST(TestSciptTest, ReportsEveryKindOfFadedPartThatIsMissing) {
    testing_support::TestScene scene;
    auto* book = scene.CreateObject("Book");
    scene.CreateObject("Cover", book)->AddComponent<engine::MeshRenderer>();
    scene.CreateObject("Label", book)->AddComponent<engine::Text>();
    book->AddComponent<TestScipt>();
    scene.RunFrames(1);
    // The mesh renderer and the text are present, so neither is reported. The whole list is
    // compared, so an extra line or another order fails too.
    EXPECT_EQ(testing_support::LevelledLines(scene.Log()),
              (std::vector<std::string>{"error: FadeInAnimator _skinnedMeshRenderers.Count == 0",
                                        "error: FadeInAnimator _rawImages.Count == 0",
                                        "error: FadeInAnimator _images.Count == 0"}));
}

}  // namespace
}  // namespace quillora
