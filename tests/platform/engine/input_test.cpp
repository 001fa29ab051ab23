/*
 * Drives Input with simulated and posted pointer reports and reads the result back after each
 * frame. Reports wait in a queue and RunFrames lets them take effect, so a test posts first, runs
 * a frame and only then looks. The platform decides whether touches are reported, and the last
 * test sends device orientations through the same frames to turn the screen.
 */
#include "platform/engine/input/input.h"

#include <gtest/gtest.h>

#include "platform/engine/application.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/screen.h"
#include "tests/support/test_scene.h"

namespace {

using engine::Input;
using engine::InputSimulator;
using engine::TouchPhase;

TEST(InputTest, TouchesGoThroughTheirPhasesOneFrameAtATime) {
    testing_support::TestScene scene;
    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    // Two moves cover (20, 40), so each one shifts the finger by (10, 20): (10, 10), (20, 30),
    // (30, 50). The release stays at the last point with no delta.
    InputSimulator::Drag({10, 10}, {30, 50}, 2);  // press, two moves, release
    InputSimulator::Tap({500, 500}, 1);           // a second finger, after the first
    struct Frame {
        TouchPhase phase;
        glm::vec2 position;
        glm::vec2 delta;
        bool mouseDown;
        bool mouseHeld;
        bool mouseUp;
    } frames[] = {
        {TouchPhase::Began, {10, 10}, {0, 0}, true, true, false},
        {TouchPhase::Moved, {20, 30}, {10, 20}, false, true, false},
        {TouchPhase::Moved, {30, 50}, {10, 20}, false, true, false},
        {TouchPhase::Ended, {30, 50}, {0, 0}, false, false, true},
    };
    // One step per frame: the four reports of the drag fill exactly four frames.
    for (const auto& f : frames) {
        scene.RunFrames(1);
        ASSERT_EQ(Input::TouchCount(), 1);
        auto touch = Input::GetTouch(0);
        EXPECT_EQ(touch.phase, f.phase);
        EXPECT_EQ(touch.position, f.position);
        EXPECT_EQ(touch.deltaPosition, f.delta);
        EXPECT_EQ(Input::GetMouseButtonDown(0), f.mouseDown) << "the first finger is the mouse too";
        EXPECT_EQ(Input::GetMouseButton(0), f.mouseHeld);
        EXPECT_EQ(Input::GetMouseButtonUp(0), f.mouseUp);
    }
    scene.RunFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    // The tap was posted before the first frame, yet finger 1 shows up only in the fifth, after
    // the drag has ended.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "other fingers are not the mouse";
    // One frame for the tap's release and one more for the ended touch to disappear.
    scene.RunFrames(2);
    EXPECT_EQ(Input::TouchCount(), 0);
    // With no touches, index 0 is out of range; the call logs that and still returns a touch with
    // finger id 0.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_TRUE(scene.Log().Contains("Input::GetTouch: index 0 is out of range"));
}

TEST(InputTest, ReportsPostedTogetherAreSpreadSoNoFrameLosesATap) {
    testing_support::TestScene scene;
    Input::Post({engine::PointerAction::Press, 0, {5, 5}});
    Input::Post({engine::PointerAction::Release, 0, {5, 5}});
    InputSimulator::PressMouseButton(1, {7, 7});  // another button is not held back
    scene.RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    // Both presses land in this frame, and the later report sets the position.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(7, 7));
    EXPECT_EQ(Input::TouchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::TouchCount(), 0) << "no touches off the phone platforms";
    scene.RunFrames(1);
    // The release of button 0 was held back by one frame, so its press could be seen. Button 1 was
    // never released and stays held.
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_TRUE(Input::GetMouseButton(1));
}

TEST(ScreenTest, OrientationTurnsTheScreenAndAutoRotationFollowsTheDevice) {
    testing_support::TestScene scene;
    EXPECT_EQ(engine::Screen::Width(), 1080);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(engine::Screen::Width(), 1920);
    EXPECT_EQ(engine::Screen::Height(), 1080);

    // Set before auto rotation is switched on, so that the upside-down case below has to be
    // refused.
    engine::Screen::SetAutorotateToPortraitUpsideDown(false);
    engine::Screen::SetOrientation(engine::ScreenOrientation::AutoRotation);
    EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::Portrait)
        << "the device is upright";
    struct Case {
        engine::DeviceOrientation device;
        engine::ScreenOrientation screen;
    } cases[] = {
        {engine::DeviceOrientation::LandscapeRight, engine::ScreenOrientation::LandscapeRight},
        {engine::DeviceOrientation::FaceUp, engine::ScreenOrientation::LandscapeRight},
        {engine::DeviceOrientation::PortraitUpsideDown, engine::ScreenOrientation::LandscapeRight},
        {engine::DeviceOrientation::Portrait, engine::ScreenOrientation::Portrait},
    };
    // The order matters, as each case starts from the orientation the previous one left. FaceUp
    // names no side and upside down is not allowed, so both keep LandscapeRight.
    for (const auto& c : cases) {
        Input::SetDeviceOrientation(c.device);
        scene.RunFrames(1);
        EXPECT_EQ(engine::Screen::Orientation(), c.screen) << static_cast<int>(c.device);
    }
}

}  // namespace
