// The frame loop's own cost per frame: 1,000 behaviours, each with an Update
// doing a trivial bit of work, on the virtual clock (no pacing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/behaviour.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/time.h"
#include "platform/engine/virtual_clock.h"

namespace {

class Ticker : public engine::Behaviour {
  public:
    std::int64_t sum = 0;

  protected:
    void Update() override {
        sum += engine::Time::FrameCount();
        benchmark::DoNotOptimize(sum);
    }
};

void FrameWithBehaviours(benchmark::State& state) {
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::make_unique<engine::VirtualClock>(60));
    auto& scene = engine::SceneManager::ActiveScene();
    const auto count = state.range(0);
    for (std::int64_t i = 0; i < count; ++i) {
        scene.CreateObject("ticker " + std::to_string(i))->AddComponent<Ticker>();
    }
    loop.RunFrame();  // their Start
    for (auto _ : state) loop.RunFrame();
    state.SetItemsProcessed(state.iterations() * count);
    loop.Reset(std::make_unique<engine::VirtualClock>(60));
}

BENCHMARK(FrameWithBehaviours)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
