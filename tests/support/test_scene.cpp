/*
 * Puts the engine's shared state back to fixed values before and after a test, and steps its
 * frames by hand. Frames run on the one shared frame loop and objects go into whichever scene is
 * active at the call, so two fixtures alive at once would disturb each other.
 */
#include "tests/support/test_scene.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/application.h"
#include "platform/engine/audio/audio_output.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/input/input.h"
#include "platform/engine/input/on_screen_keyboard.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "platform/engine/ui/layout_rebuilder.h"
#include "platform/engine/virtual_clock.h"

namespace testing_support {

TestScene::TestScene(int framesPerSecond) {
    // The log capture, being a member, already exists when this reset runs.
    ResetEngine(framesPerSecond);
}

TestScene::~TestScene() {
    ResetEngine(60);
}

void TestScene::ResetEngine(int framesPerSecond) {
    engine::FrameLoop::Instance().Reset(std::make_unique<engine::VirtualClock>(framesPerSecond));
    // Sound on the virtual clock, whatever the machine has.
    engine::AudioOutput::UseDevice(engine::AudioDeviceKind::Null);
    engine::Settings::Set({});
    engine::Application::SetPlatform(engine::RuntimePlatform::Other);
    engine::Application::SetTargetFrameRate(-1);
    engine::Application::SetEditor(false);
    engine::Application::ClearOpenedUrls();
    engine::Input::Reset();
    engine::Screen::Reset();
    engine::LayoutRebuilder::Reset();
    engine::TouchScreenKeyboard::Reset();
}

engine::Scene& TestScene::Scene() const {
    return engine::SceneManager::ActiveScene();
}

engine::Object* TestScene::CreateObject(std::string name, engine::Object* parent) const {
    return Scene().CreateObject(std::move(name), parent);
}

void TestScene::RunFrames(int count) const {
    engine::FrameLoop::Instance().RunFrames(count);
}

int TestScene::RunUntil(const std::function<bool()>& condition, int maxFrames) const {
    // Testing before each frame makes the result the frames already run: a condition that turns
    // true in the third frame returns 3.
    for (int frames = 0; frames < maxFrames; ++frames) {
        if (condition()) return frames;
        engine::FrameLoop::Instance().RunFrame();
    }
    // The loop never tests after its last frame: with maxFrames 2 it tests after 0 and 1 frames,
    // and this tests after 2.
    if (condition()) return maxFrames;
    // Not fatal: the caller carries on with maxFrames, the same value as a success on the last
    // frame.
    ADD_FAILURE() << "RunUntil: the condition did not hold after " << maxFrames << " frames";
    return maxFrames;
}

}  // namespace testing_support
