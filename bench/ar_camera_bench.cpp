// The AR view's cost per frame at 1777 x 800: the simulated device camera's
// picture of the room (drawn at the camera's own resolution, with grain) and
// the screen camera drawing it aspect-filled as its background, with the
// table's plane grid over it, while the device walks around the table. A
// one-pixel read-back ends each frame, so the software rasteriser's queued
// work is counted in the frame that queued it.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/ar_view_scene.h"
#include "platform/ar/ar_camera_manager.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/object.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/texture_2d.h"
#include "platform/engine/virtual_clock.h"

namespace {

enum Part { Both = 0, PictureOnly = 1, ScreenOnly = 2 };

void CameraImageAndBackground(benchmark::State& state) {
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::make_unique<engine::VirtualClock>(30));
    engine::Screen::SetPanel(800, 1777, 420.0f);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    if (!engine::Renderer::StartHeadless()) {
        state.SkipWithError("no renderer");
        return;
    }
    // The picture's width; the height keeps 16:9 and the field of view stays.
    const auto width = static_cast<int>(state.range(0));
    ar::SimulatedDevice::SetCamera({{width, width * 9 / 16}, 1005.0f * width / 1280.0f});
    ar::SimulatedDevice::SetPath(ar::DevicePath::WalkAroundTable(ar::SimulatedRoom::Default()));

    engine::Object* camera = bench::AddARCamera(engine::SceneManager::ActiveScene());
    const auto part = static_cast<Part>(state.range(1));
    loop.RunFrames(75);  // the table found (its grid drawn) before measuring

    auto pixel = engine::Texture2D::Blank(1, 1);
    auto* feed = camera->GetComponent<ar::ARCameraManager>();
    auto frame = [&] {
        loop.RunFrame();
        if (part != PictureOnly) engine::Renderer::RenderScreen();
        pixel.ReadPixels({888, 400, 1, 1}, 0, 0);
    };
    for (int i = 0; i < 5; ++i) frame();              // programs compiled, textures uploaded
    if (part == ScreenOnly) feed->SetEnabled(false);  // the last picture stays as background
    for (auto _ : state) frame();
    loop.Reset(std::make_unique<engine::VirtualClock>(60));
    engine::Renderer::Stop();
    ar::SimulatedDevice::Reset();
    engine::Screen::Reset();
}

// Arguments: the picture's width; both parts, the picture alone, the screen alone.
BENCHMARK(CameraImageAndBackground)
    ->ArgsProduct({{640, 960, 1280, 1920}, {Both}})
    ->Args({1280, PictureOnly})
    ->Args({1280, ScreenOnly})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
