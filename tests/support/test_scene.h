#pragma once
// The fixture every component test starts from: a fresh, empty scene on a
// virtual clock (60 frames per second unless asked otherwise), a capture of
// the log, and the engine's singletons reset before and after.
//
//     testing_support::TestScene scene;
//     auto* panel = scene.CreateObject("Panel")->AddComponent<UIView>();
//     scene.RunFrames(1);                       // frame 0: Start, Update, ...
//     int frames = scene.RunUntil([&] { return done; }, 120);
//     EXPECT_TRUE(scene.Log().Contains("Loaded"));
//
// Frames are numbered from 0 (Time::FrameCount()); frame k starts at k / fps
// seconds of frame time. Teardown frees the objects without callbacks, so
// behaviours may refer to the test's locals declared after the TestScene.
#include <functional>
#include <string>

#include "platform/engine/debug.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"

namespace testing_support {

class TestScene {
  public:
    explicit TestScene(int framesPerSecond = 60);
    ~TestScene();
    TestScene(const TestScene&) = delete;
    TestScene& operator=(const TestScene&) = delete;

    engine::Scene& Scene() const;
    engine::Object* CreateObject(std::string name, engine::Object* parent = nullptr) const;

    void RunFrames(int count) const;
    // Runs frames until `condition` holds after a frame (0 if it holds before
    // the first). Returns the frames run; fails the test after `maxFrames`.
    int RunUntil(const std::function<bool()>& condition, int maxFrames) const;

    engine::LogCapture& Log() { return _log; }
    const engine::LogCapture& Log() const { return _log; }

  private:
    static void ResetEngine(int framesPerSecond);
    engine::LogCapture _log;
};

}  // namespace testing_support
