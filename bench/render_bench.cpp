// Frames drawn by the software rasteriser at 1777 x 800, the size of a phone
// held sideways: (a) the account panels alone; (b) a full-screen textured
// background, a 12-page book's quads and the interface; (c) that plus a
// second render of the 3D at 1000 x 800 into a target read back into a
// texture, what the recorder needs. Variants show where llvmpipe spends its
// time: the background blended or not, nearest or bilinear sampling, an sRGB
// recording target. Run pinned to two cores (taskset -c 0,1) with
// LP_NUM_THREADS set to the threads llvmpipe may use.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/virtual_clock.h"
#include "quillora/accounts/view_account_manager.h"
#include "scenes/account_panels.h"
#include "scenes/controls.h"

namespace {

using namespace engine;

constexpr int kRecordingWidth = 1000;
constexpr int kRecordingHeight = 800;

Texture2D Photo(int width, int height, FilterMode filter) {
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 7 % 251);
    auto texture = Texture2D::FromPixels(width, height, std::move(pixels));
    texture.SetFilter(filter);
    return texture;
}

struct Options {
    bool book = false;
    bool recording = false;
    bool blendedBackground = false;
    FilterMode filter = FilterMode::Bilinear;
    bool sRGBRecording = false;
    bool mipmaps = true;
};

// The scene of a run: the account panels shown, and with `book` the AR view under them.
class Frame {
  public:
    explicit Frame(const Options& options) : _options(options) {
        FrameLoop::Instance().Reset(std::make_unique<VirtualClock>(30));
        Screen::SetPanel(800, 1777, 420);
        Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
        Renderer::StartHeadless();
        auto& scene = SceneManager::ActiveScene();

        auto* root = scene.CreateObject("Canvas");
        root->AddComponent<Canvas>()->SetScaleFactor(float(Screen::Width()) /
                                                     quillora::scenes::kReferenceWidth);
        auto* views = scene.CreateObject("Managers")->AddComponent<quillora::ViewAccountManager>();
        quillora::scenes::BuildAccountPanels(root, views);
        FrameLoop::Instance().RunFrame();
        views->ShowCreateAccountView();
        FrameLoop::Instance().RunFrames(60);  // its slide ends

        if (!options.book) return;
        _camera = scene.CreateObject("AR Camera");
        _camera->GetTransform()->SetPosition({0, 0.6f, 1.0f});
        _camera->GetTransform()->SetLocalEulerAngles({-30, 0, 0});
        auto* camera = _camera->AddComponent<Camera>();
        Material feed;
        feed.SetMainTexture(Photo(1280, 720, options.filter));
        if (options.blendedBackground) feed.SetBlend(BlendMode::AlphaBlended);
        camera->SetBackground(feed);
        // Twelve pages, each its own photo on a bendable plane, fanned out on the table.
        for (int page = 0; page < 12; ++page) {
            auto* object = scene.CreateObject("Page " + std::to_string(page));
            object->GetTransform()->SetPosition({0.0f, 0.001f * float(page), 0.0f});
            object->GetTransform()->SetLocalEulerAngles({0, 0, float(page) * 14.0f});
            auto* renderer = object->AddComponent<MeshRenderer>();
            renderer->SetMesh(Mesh::Plane(0.3f, 0.3f, 16, 16));
            Material material;
            auto photo = Photo(1024, 1024, options.filter);
            photo.SetMipmaps(options.mipmaps);
            material.SetMainTexture(photo);
            material.SetLit(true);
            material.SetDoubleSided(true);
            renderer->SetMaterial(material);
        }
        _frame = Texture2D::Blank(kRecordingWidth, kRecordingHeight);
    }

    ~Frame() { FrameLoop::Instance().Reset(std::make_unique<VirtualClock>(30)); }

    void Draw() {
        Renderer::RenderScreen();
        if (_options.recording) {
            auto* camera = _camera->GetComponent<Camera>();
            auto target = RenderTexture::GetTemporary(
                {kRecordingWidth, kRecordingHeight, _options.sRGBRecording, 24});
            camera->SetTargetTexture(target);
            camera->Render();
            camera->SetTargetTexture({});
            RenderTexture::SetActive(target);
            _frame.ReadPixels({0, 0, kRecordingWidth, kRecordingHeight}, 0, 0);
            RenderTexture::SetActive({});
            RenderTexture::ReleaseTemporary(target);
        }
        Renderer::Finish();
    }

  private:
    Options _options;
    Object* _camera = nullptr;
    Texture2D _frame;
};

void Run(benchmark::State& state, const Options& options) {
    Frame frame(options);
    frame.Draw();  // uploads
    for (auto _ : state) frame.Draw();
}

void AccountPanels(benchmark::State& state) {
    Run(state, {});
}
void BookAndInterface(benchmark::State& state) {
    Run(state, {.book = true});
}
void BookInterfaceAndRecording(benchmark::State& state) {
    Run(state, {.book = true, .recording = true});
}
void BookInterfaceAndRecordingBlendedBackground(benchmark::State& state) {
    Run(state, {.book = true, .recording = true, .blendedBackground = true});
}
void BookInterfaceAndRecordingNearest(benchmark::State& state) {
    Run(state, {.book = true, .recording = true, .filter = FilterMode::Point});
}
void BookInterfaceAndRecordingNoMipmaps(benchmark::State& state) {
    Run(state, {.book = true, .recording = true, .mipmaps = false});
}
void BookInterfaceAndRecordingSrgb(benchmark::State& state) {
    Run(state, {.book = true, .recording = true, .sRGBRecording = true});
}

BENCHMARK(AccountPanels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BookAndInterface)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BookInterfaceAndRecording)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BookInterfaceAndRecordingBlendedBackground)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BookInterfaceAndRecordingNearest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BookInterfaceAndRecordingNoMipmaps)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);
BENCHMARK(BookInterfaceAndRecordingSrgb)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
