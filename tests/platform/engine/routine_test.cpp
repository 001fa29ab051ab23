#include "platform/engine/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/time.h"
#include "tests/support/test_scene.h"

namespace engine {
namespace {

class Waiter : public Behaviour {
  public:
    explicit Waiter(std::vector<std::string>& log) : _log(log) {}
    RoutineHandle handle;

  protected:
    void Start() override { handle = StartCoroutine(WaitOneSecond()); }

  private:
    Routine WaitOneSecond() {
        _log.push_back("began " + std::to_string(Time::FrameCount()));
        co_await WaitForSeconds{1.0f};
        _log.push_back("resumed " + std::to_string(Time::FrameCount()));
    }
    std::vector<std::string>& _log;
};

TEST(RoutineTest, WaitOfOneSecondFromFrameZeroResumesInFrameSixty) {
    testing_support::TestScene scene;
    std::vector<std::string> log;
    auto* waiter = scene.CreateObject("Waiter")->AddComponent<Waiter>(log);
    scene.RunFrames(61);
    EXPECT_EQ(log, (std::vector<std::string>{"began 0", "resumed 60"}));
    EXPECT_FALSE(waiter->handle.IsRunning());
}

}  // namespace
}  // namespace engine
