// A 1080p H.264 page video at 30 frames/s (made at build time with FFmpeg's
// encoder): how much faster than real time the decode thread runs, and what
// the main thread pays per presented frame. Run pinned (taskset -c 0 or 0,1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/engine/audio/audio_output.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/video/video_decoder.h"
#include "platform/engine/video/video_player.h"
#include "platform/engine/virtual_clock.h"

namespace {

const char* const kVideo = QUILLORA_BENCH_MEDIA_DIR "/page_1080p.mp4";

// Seconds of video decoded per second of wall time, by the decode thread alone.
void DecodeRealTimeFactor(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::detail::VideoDecoder decoder(kVideo, nullptr);
        engine::detail::VideoFrame frame;
        double last = 0.0;
        while (!decoder.Finished() &&
               decoder.GetState() != engine::detail::VideoDecoder::State::Failed) {
            decoder.WaitUntilSettled();
            while (decoder.PopFront(frame)) {
                last = frame.pts;
                decoder.Recycle(std::move(frame.rgba));
            }
        }
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["real_time_factor"] = (last + 1.0 / 30) / wall;
    }
}
BENCHMARK(DecodeRealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame loop step at 30 frames/s with the player playing: every step
// presents one picture. The wait for the decoder is outside the timing.
void MainThreadPerPresentedFrame(benchmark::State& state) {
    engine::AudioOutput::UseDevice(engine::AudioDeviceKind::Null);
    engine::FrameLoop::Instance().Reset(std::make_unique<engine::VirtualClock>(30));
    auto* player = engine::SceneManager::ActiveScene()
                       .CreateObject("Page")
                       ->AddComponent<engine::VideoPlayer>();
    player->SetUrl(kVideo);
    player->isLooping = true;
    player->Play();
    while (!player->IsPlaying()) {
        engine::VideoPlayer::WaitUntilDecoded();
        engine::FrameLoop::Instance().RunFrame();
    }
    for (auto _ : state) {
        state.PauseTiming();
        engine::VideoPlayer::WaitUntilDecoded();
        state.ResumeTiming();
        engine::FrameLoop::Instance().RunFrame();
    }
    engine::FrameLoop::Instance().Reset(std::make_unique<engine::VirtualClock>(60));
}
BENCHMARK(MainThreadPerPresentedFrame)->Unit(benchmark::kMillisecond)->Iterations(240);

}  // namespace
