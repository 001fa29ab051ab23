/*
 * Checks a button on a canvas that stands in the 3D scene: which taps reach it and how the camera
 * draws it. World points are projected through the camera to get the screen position of a tap, so
 * the tests say where on the table the finger lands. Clicks are counted by the button's callback,
 * and drawing is checked by rendering into a small texture and reading its pixels back.
 */
#include "platform/engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/input/input_simulator.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

constexpr float kButtonMetres = 0.1f;

// A button lying face up on a table at the origin, seen from above and in
// front, as a page's play button is; and a screen canvas over everything.
class WorldCanvasTest : public RenderTest {
  protected:
    void SetUp() override {
        // The base fixture comes first, as the camera and the scene objects below are made with
        // it.
        RenderTest::SetUp();
        camera = MakeCamera("Main Camera", {0.0f, 0.6f, 0.6f});
        // Looks from the camera's place straight at the origin, where the button lies.
        camera->GetTransform()->SetRotation(
            glm::quatLookAt(glm::normalize(-camera->GetTransform()->Position()), {0, 1, 0}));
        camera->SetBackgroundColor({0, 0, 0, 1});
        scene.CreateObject("EventSystem")->AddComponent<EventSystem>();

        table = scene.CreateObject("Table");
        button = table->CreateChild("Play");
        auto* canvas = button->AddComponent<Canvas>();
        canvas->SetRenderMode(RenderMode::WorldSpace);
        auto* rect = canvas->GetRectTransform();
        rect->SetSizeDelta({100.0f, 100.0f});
        // 100 canvas units at a scale of 0.1 / 100 = 0.001 make a button 0.1 wide, so its edges
        // are 0.05 from its middle.
        rect->SetLocalScale(glm::vec3(kButtonMetres / 100.0f));
        rect->SetLocalPosition({0.0f, 0.0f, 0.0f});
        // A quarter turn about x takes the canvas's +z side to +y, so the button faces up.
        rect->SetLocalRotation(glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1, 0, 0)));
        button->AddComponent<Image>()->SetColor({1, 0, 0, 1});
        button->AddComponent<Button>()->OnClick().AddListener([this] { ++clicks; });
        scene.RunFrames(1);
    }

    glm::vec2 OnScreen(glm::vec3 world) const {
        return glm::vec2(camera->WorldToScreenPoint(world));
    }

    // Returns only the clicks this tap added, so checks in a row do not depend on earlier ones.
    int TapAt(glm::vec3 world) {
        const int before = clicks;
        InputSimulator::Tap(OnScreen(world));
        scene.RunFrames(2);
        return clicks - before;
    }

    // What the camera sees, into a 64 x 64 target.
    Texture2D Shoot() {
        auto target = RenderTexture::GetTemporary({64, 64});
        camera->SetTargetTexture(target);
        camera->Render();
        // The pixels are read from the active render texture, so the target has to be active after
        // the camera has drawn into it.
        RenderTexture::SetActive(target);
        auto frame = Texture2D::Blank(64, 64);
        frame.ReadPixels({0, 0, 64, 64}, 0, 0);
        // The active texture and the camera both let go of the target before it is given back to
        // the pool.
        RenderTexture::SetActive({});
        camera->SetTargetTexture({});
        RenderTexture::ReleaseTemporary(target);
        return frame;
    }

    Camera* camera = nullptr;
    Object* table = nullptr;
    Object* button = nullptr;
    int clicks = 0;
};

TEST_F(WorldCanvasTest, ATapOnTheButtonAsTheCameraSeesItClicksIt) {
    const glm::vec3 centre{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(TapAt(centre), 1);
    // 0.04 is inside the 0.05 from middle to edge; the 0.07 used below is outside.
    EXPECT_EQ(TapAt({0.04f, 0.0f, 0.04f}), 1) << "near its corner";
    EXPECT_EQ(TapAt({0.07f, 0.0f, 0.0f}), 0) << "beside it";
    EXPECT_EQ(TapAt({0.0f, 0.0f, -0.07f}), 0) << "behind it on the table";

    engine::PointerEventData data;
    data.position = OnScreen(centre);
    std::vector<RaycastResult> hits;
    EventSystem::Current()->RaycastAll(data, hits);
    ASSERT_EQ(hits.size(), 1u);
    // The distance is counted from the camera in world units: the square root of 0.36 + 0.36,
    // about 0.849.
    EXPECT_NEAR(*hits[0].distance, glm::length(camera->GetTransform()->Position()), 1e-3f);
}

TEST_F(WorldCanvasTest, AHiddenTurnedOverOrCoveredButtonTakesNoTap) {
    const glm::vec3 centre{0.0f, 0.0f, 0.0f};
    button->SetActive(false);
    EXPECT_EQ(TapAt(centre), 0) << "hidden";
    button->SetActive(true);

    // Face down, as on a page turned over: seen from behind.
    button->GetTransform()->SetLocalRotation(
        glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
    EXPECT_EQ(TapAt(centre), 0) << "turned over";
    // Face up again, so that the canvas added below is the only thing that can keep the tap from
    // the button.
    button->GetTransform()->SetLocalRotation(
        glm::angleAxis(-glm::half_pi<float>(), glm::vec3(1, 0, 0)));

    // A screen canvas lies over the scene: its element takes the tap.
    auto* screen = scene.CreateObject("Screen");
    screen->AddComponent<Canvas>();
    auto* strip = screen->CreateChild("Strip");
    // Large enough to lie over the point where the button is seen.
    RectTransform::Ensure(strip)->SetSizeDelta({4000.0f, 4000.0f});
    int stripClicks = 0;
    strip->AddComponent<Image>();
    strip->AddComponent<Button>()->OnClick().AddListener([&] { ++stripClicks; });
    EXPECT_EQ(TapAt(centre), 0);
    // The strip takes the tap once and does not pass it on to the button beneath.
    EXPECT_EQ(stripClicks, 1);
}

TEST_F(WorldCanvasTest, TheCameraDrawsItWithTheSceneOnItsLayer) {
    // The camera looks at the button's middle: the middle of any target.
    const int x = 32, y = 32;
    Texture2D frame = Shoot();
    EXPECT_PIXEL(frame, x, y, 255, 0, 0, 255);
    // Near the corner only the black background shows, so the red in the middle comes from the
    // button.
    EXPECT_PIXEL(frame, 2, 2, 0, 0, 0, 255);

    // Every layer but 3 stays visible. Moving the button to layer 3 then takes it out of the
    // picture, which shows that the canvas obeys the camera's mask.
    camera->SetCullingMask(~(1u << 3));
    button->SetLayer(3);
    frame = Shoot();
    EXPECT_PIXEL(frame, x, y, 0, 0, 0, 255);
}

}  // namespace
}  // namespace engine::testing
