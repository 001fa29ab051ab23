// The window's keys and mouse in the AR screen, fed as SDL delivers them
// (to a window of SDL's dummy video driver) on the virtual clock.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/quillora/window_input.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/input/input.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/scene.h"
#include "platform/engine/screen.h"
#include "platform/engine/transform.h"
#include "quillora/ar/ar_controller.h"
#include "quillora/ar/tracked_plane_controller.h"
#include "scenes/ar_objects.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

// The window and the engine's panel share this size, so mouse positions need no scaling between
// them.
constexpr int kWidth = 412;
constexpr int kHeight = 915;

// Runs the AR scene with a real WindowInput attached to a hidden window. Tests push SDL events,
// run frames so that they take effect, then read the camera's transform or the last log line.
class WindowSteeringTest : public ::testing::Test {
  protected:
    WindowSteeringTest() {
        // The hint has to come before SDL_Init, which picks the video driver.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        EXPECT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        _window = SDL_CreateWindow("Quillora", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
        EXPECT_NE(_window, nullptr) << SDL_GetError();
        engine::Screen::SetPanel(kWidth, kHeight, 160.0f);
        scenes::BuildAR(scene.Scene());
        scene.RunFrames(1);
        // As the AR screen opens it.
        ARController::Instance()->SetActiveCamera(true);
        ARController::Instance()->SetActivePlaneTracking(true);
        TrackedPlaneController::Instance()->StartTracking();
        scene.RunFrames(1);
        // Borrowed from the scene, so it is valid only while the scene lives.
        camera = scene.Scene().Find("AR Session Origin/AR Camera")->GetTransform();
        input.emplace(160.0f);
    }
    // The input goes first, while SDL is still running; left to member destruction it would
    // outlive SDL_Quit. The keyboard reset keeps a field opened by one test from swallowing
    // letters in the next.
    ~WindowSteeringTest() override {
        input.reset();
        engine::TouchScreenKeyboard::Reset();
        if (_window) SDL_DestroyWindow(_window);
        SDL_Quit();
    }

    // Watchers see an event as it is pushed; the queue is nobody's here.
    void Send(SDL_Event event) {
        SDL_PushEvent(&event);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The key code stays zero, so the scancode alone tells which key it is.
    void Key(SDL_Scancode key, bool down) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(_window);
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = key;
        Send(event);
    }
    void Button(std::uint8_t button, bool down, int x, int y) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(_window);
        event.button.button = button;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        Send(event);
    }
    // Here buttons is a mask of the buttons held, such as SDL_BUTTON_RMASK, not a button number as
    // in Button. A negative dy is a move up.
    void Drag(std::uint32_t buttons, int x, int y, int dx, int dy) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(_window);
        event.motion.state = buttons;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        Send(event);
    }
    std::string LastLine() const {
        const auto lines = scene.Log().Lines();
        return lines.empty() ? "" : lines.back();
    }

    testing_support::TestScene scene;
    engine::Transform* camera = nullptr;
    std::optional<WindowInput> input;

  private:
    SDL_Window* _window = nullptr;
};

TEST_F(WindowSteeringTest, KeysWalkTheCameraAndARightDragTurnsIt) {
    // The device starts a step from the table, looking down at it.
    const glm::vec3 start = camera->LocalPosition();
    Key(SDL_SCANCODE_W, true);
    // Thirty frames are half a second of virtual time, so z goes from 1.10 to 0.60.
    scene.RunFrames(30);
    Key(SDL_SCANCODE_W, false);
    scene.RunFrames(1);
    // The height is expected to stay the same although the camera looks 28 degrees down: walking
    // follows the heading, not the line of sight.
    EXPECT_LT(glm::distance(camera->LocalPosition(), start + glm::vec3(0.0f, 0.0f, -0.5f)), 1e-4f)
        << "half a second forward at a metre a second";
    EXPECT_EQ(LastLine(), "Device: at (0.00, 1.45, 0.60) m, heading 0 degrees, pitch -28 degrees");

    // 40 points right and 20 up: 10 degrees right, 5 up.
    Button(SDL_BUTTON_RIGHT, true, 200, 400);
    // A point turns the view a quarter of a degree: 40 give heading 10, and 20 upwards raise the
    // pitch from -28 to -23.
    Drag(SDL_BUTTON_RMASK, 240, 380, 40, -20);
    scene.RunFrames(1);
    Button(SDL_BUTTON_RIGHT, false, 240, 380);
    scene.RunFrames(1);
    EXPECT_EQ(LastLine(), "Device: at (0.00, 1.45, 0.60) m, heading 10 degrees, pitch -23 degrees");
    EXPECT_FALSE(engine::Input::GetMouseButton(0)) << "a look is no touch";

    // Letters go to an open field, not to the device.
    auto keyboard = engine::TouchScreenKeyboard::Open("");
    const glm::vec3 before = camera->LocalPosition();
    Key(SDL_SCANCODE_W, true);
    scene.RunFrames(10);
    Key(SDL_SCANCODE_W, false);
    // Compared exactly, since the device must not move at all; ten steered frames would have
    // carried it about 0.17 m.
    EXPECT_EQ(camera->LocalPosition(), before);
}

TEST_F(WindowSteeringTest, ATapAfterSteeringStillReachesThePlanePlacement) {
    std::vector<ar::Pose> placed;
    auto connection = TrackedPlaneController::Instance()->raycastClick.Connect(
        [&](ar::Pose pose) { placed.push_back(pose); });
    // Stepping aside first means the tap lands on its target only if the raycast uses the steered
    // pose rather than the starting one.
    Key(SDL_SCANCODE_D, true);
    scene.RunFrames(12);
    Key(SDL_SCANCODE_D, false);
    // Waits until the controller reports that it is ready for raycasts, with a bound so that a
    // failure cannot loop forever.
    scene.RunUntil([] { return TrackedPlaneController::Instance()->ReadForRaycast(); }, 600);

    // Off the table's centre, 20 cm to the left and 10 cm nearer the viewer, so a placement that
    // ignored the tapped point would fail.
    const glm::vec3 target =
        ar::SimulatedRoom::Default().TableCentre() + glm::vec3(-0.2f, 0.0f, 0.1f);
    // The pose is sampled after the walk; the result is empty when the point cannot be projected.
    const auto point = ar::SimulatedDevice::ScreenProjection().WorldToScreenPoint(
        ar::SimulatedDevice::Sample().pose, target);
    ASSERT_TRUE(point);
    // Screen pixels count up from the bottom, window points down from the top.
    const int x = static_cast<int>(point->x);
    // With a height of 915, a point 300 up from the bottom becomes 615 down from the top.
    const int y = kHeight - static_cast<int>(point->y);
    Button(SDL_BUTTON_LEFT, true, x, y);
    // A frame between press and release lets the engine see the button held before it is let go.
    scene.RunFrames(1);
    Button(SDL_BUTTON_LEFT, false, x, y);
    scene.RunFrames(2);
    // One tap must place exactly once; the check is fatal because the next line reads the first
    // element.
    ASSERT_EQ(placed.size(), 1u);
    // A centimetre of slack covers the cut to whole pixels, which shifts the ray slightly.
    EXPECT_LT(glm::distance(placed[0].position, target), 0.01f);
}

}  // namespace
}  // namespace quillora
