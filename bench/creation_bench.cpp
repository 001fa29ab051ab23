// Album creation's two hot paths.
//
// ThumbnailsAgainstVips: thumbnails of 4000 x 3000 camera JPEGs, ours against
// vipsthumbnail on the same files, each on one thread (run the bench pinned,
// `taskset -c 0`); reports both rates and their ratio.
// GridScrollNotification/N: the recycling grid's cost for one scroll
// notification that moves a row, with N entries; it should not grow with N.
#include <benchmark/benchmark.h>

#include <fmt/format.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/device/picture_file.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/object.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/ui/scroll_rect.h"
#include "platform/engine/virtual_clock.h"
#include "quillora/ui/infinite_scroll.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 8;

// Copies one sample picture under kFiles names, so both tools get identical work. Copies already
// there are reused between runs; after a change of the sample, the folder has to be deleted for
// the new picture to be used.
fs::path BenchFolder() {
    fs::path folder = fs::temp_directory_path() / "quillora-thumbnail-bench";
    fs::create_directories(folder / "ours");
    fs::create_directories(folder / "vips");
    for (int i = 0; i < kFiles; ++i) {
        const fs::path copy = folder / fmt::format("photo{}.jpg", i);
        if (!fs::exists(copy)) {
            fs::copy_file(fs::path(QUILLORA_SAMPLE_GALLERY_DIR) / "Camera/IMG_0001.jpg", copy);
        }
    }
    return folder;
}

// Each iteration runs our code and then vipsthumbnail over the same files, each side under its own
// stopwatch. The counters come from those two sums; the time the benchmark itself reports covers
// both sides together. vipsthumbnail gets all the files in one command, so its process start is
// paid once per iteration and is part of its time.
void ThumbnailsAgainstVips(benchmark::State& state) {
    const fs::path folder = BenchFolder();
    std::string files;
    for (int i = 0; i < kFiles; ++i)
        files += " " + (folder / fmt::format("photo{}.jpg", i)).string();
    // One thread each; the same box, filled and cut around the centre, and our JPEG quality.
    const std::string vips = "VIPS_CONCURRENCY=1 vipsthumbnail" + files +
                             " --size 256x256 --smartcrop centre -o " + (folder / "vips").string() +
                             "/%s.jpg[Q=88] 2>/dev/null";
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFiles; ++i) {
            // The call reports failure as a text; an empty one means the thumbnail was made.
            const auto error = device::MakePictureFile(folder / fmt::format("photo{}.jpg", i),
                                                       folder / "ours" / fmt::format("{}.jpg", i),
                                                       256, 256, device::PictureFit::Fill);
            if (!error.empty()) state.SkipWithError(error.c_str());
        }
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        if (std::system(vips.c_str()) != 0) state.SkipWithError("vipsthumbnail failed");
        theirs += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double runs = static_cast<double>(state.iterations()) * kFiles;
    // With 5 iterations of 8 files, runs is 40: if ours took 2 s and theirs 3 s, the rates are 20
    // and 13.3 a second and the ratio is 1.5. A ratio above 1 means ours is faster.
    state.counters["ours_per_s"] = runs / ours;
    state.counters["vips_per_s"] = runs / theirs;
    state.counters["ratio"] = theirs / ours;
}
// Wall time, because vipsthumbnail works in a child process whose CPU time is not counted as this
// one's.
BENCHMARK(ThumbnailsAgainstVips)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void GridScrollNotification(benchmark::State& state) {
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::make_unique<engine::VirtualClock>(60));
    auto& scene = engine::SceneManager::ActiveScene();
    auto* root = scene.CreateObject("Canvas");
    engine::RectTransform::Ensure(root)->SetSizeDelta({1080, 1920});
    root->AddComponent<engine::Canvas>();
    auto* viewport = root->CreateChild("Grid");
    engine::RectTransform::Ensure(viewport)->SetSizeDelta({1080, 1500});
    auto* scroll = viewport->AddComponent<engine::ScrollRect>();
    scroll->SetMovementType(engine::MovementType::Unrestricted);
    auto* content = engine::RectTransform::Ensure(viewport->CreateChild("Content"));
    // Stretched along the viewport's top edge with the pivot at the top, so an anchored y of 0
    // shows the start of the list and a larger y shows rows further down.
    content->SetAnchorMin({0, 1});
    content->SetAnchorMax({1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    scroll->SetContent(content);
    auto* grid = viewport->AddComponent<quillora::InfiniteScroll>();
    grid->SetColumnCount(3);
    grid->SetSpacing(10);
    grid->SetFillItemCount(21);
    grid->SetItemTemplate([](engine::Object* parent) {
        auto* cell = parent->CreateChild("Cell");
        engine::RectTransform::Ensure(cell);
        return cell;
    });
    int filled = 0;
    // Added before Initialize, so fills announced during the set-up are in the total as well as
    // those of the timed frames.
    grid->indexChanged().AddListener([&](int, engine::Object*) { ++filled; });
    grid->Initialize(static_cast<int>(state.range(0)));
    // Untimed frames; the row height below is read only after them.
    for (int i = 0; i < 25; ++i) loop.RunFrame();
    // One row down per frame until the end, then back up: every frame's
    // notification moves a row.
    const float row = static_cast<float>(grid->ItemHeight() + 10);
    float direction = row;
    for (auto _ : state) {
        const float y = content->AnchoredPosition().y + direction;
        // The turn takes effect on the next frame, so the content goes one row past either end and
        // comes back. With a RowCount of 34 the limit is 26 rows: the step to 27 flips the
        // direction, and the next one sets 26 again.
        if (y > (grid->RowCount() - 8) * row || y < 0) direction = -direction;
        content->SetAnchoredPosition({0, y});
        loop.RunFrame();
    }
    benchmark::DoNotOptimize(filled);
    state.counters["fills_per_frame"] =
        benchmark::Counter(filled, benchmark::Counter::kAvgIterations);
    loop.Reset(std::make_unique<engine::VirtualClock>(60));
}
BENCHMARK(GridScrollNotification)
    ->Arg(100)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
