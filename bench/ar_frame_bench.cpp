// The AR frame against its floor in the same run: the viewer's AR view with
// the default book placed on the table, 1920 x 1080 in a window drawn by the
// frame loop as `quillora run` draws it, beside a full-screen quad whose
// camera-size texture is uploaded again every frame (what a phone's camera
// picture costs at least). A one-pixel read-back ends each frame so the
// software rasteriser's queued work counts. Needs a display (xvfb-run gives
// one); run pinned: xvfb-run -a taskset -c 0,1 ... --benchmark_filter=ARFrame
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/ar_view_scene.h"
#include "platform/ar/simulated_device.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/virtual_clock.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kFloorFrames = 120;

struct FrameTimes {
    std::vector<double> ms;
    double Percentile(double p) {
        std::sort(ms.begin(), ms.end());
        return ms[static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1))];
    }
};

// One frame as the window draws it, timed up to the read-back of one pixel.
double TimedFrame(engine::Texture2D& pixel) {
    auto start = Clock::now();
    engine::FrameLoop::Instance().RunFrame();
    pixel.ReadPixels({kScreenWidth / 2, kScreenHeight / 2, 1, 1}, 0, 0);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor: the camera's picture changed, uploaded and drawn over the whole screen.
double FloorMedian(engine::Texture2D& pixel) {
    engine::FrameLoop::Instance().Reset(std::make_unique<engine::VirtualClock>(60));
    const auto& size = ar::SimulatedDevice::Camera().resolution;
    std::vector<std::uint8_t> rgba(std::size_t(size.x) * size.y * 4);
    auto picture = engine::Texture2D::FromPixels(size.x, size.y, rgba);
    auto* camera =
        engine::SceneManager::ActiveScene().CreateObject("Camera")->AddComponent<engine::Camera>();
    engine::Material feed;
    feed.SetMainTexture(picture);
    camera->SetBackground(feed);
    FrameTimes times;
    for (int frame = 0; frame < kFloorFrames; ++frame) {
        rgba[std::size_t(frame) * 4 % rgba.size()] ^= 0xFF;
        picture.SetPixels(rgba);
        times.ms.push_back(TimedFrame(pixel));
    }
    return times.Percentile(0.5);
}

// Argument: the device still (0) or walking around the table (1).
void ARFrameAgainstFloor(benchmark::State& state) {
    engine::Screen::SetPanel(kScreenHeight, kScreenWidth, 420.0f);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    std::string error;
    if (!engine::Renderer::StartWindow("Quillora bench", kScreenWidth, kScreenHeight, &error)) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    auto pixel = engine::Texture2D::Blank(1, 1);
    const double floor = FloorMedian(pixel);
    bench::BuildARView(state.range(0) == 1, 60);
    FrameTimes times;
    for (auto _ : state) times.ms.push_back(TimedFrame(pixel));
    const double median = times.Percentile(0.5);
    state.counters["floor_ms"] = floor;
    state.counters["frame_ms"] = median;
    state.counters["floor_ratio"] = median / floor;
    state.counters["p95_over_median"] = times.Percentile(0.95) / median;
    engine::FrameLoop::Instance().Reset(std::make_unique<engine::VirtualClock>(60));
    engine::Renderer::Stop();
    ar::SimulatedDevice::Reset();
    engine::Screen::Reset();
}
BENCHMARK(ARFrameAgainstFloor)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
