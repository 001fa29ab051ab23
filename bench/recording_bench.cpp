// Recording: how fast the recorder encodes, and the whole pipeline at
// 1000x800 and 30 frames/s while the scene renders at 1777x800, paced in real
// time as on a phone. Run pinned: taskset -c 0,1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "bench/ar_view_scene.h"
#include "platform/engine/application.h"
#include "platform/engine/audio/audio_output.h"
#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/object.h"
#include "platform/engine/preferences.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "platform/engine/virtual_clock.h"
#include "platform/recorder/mp4_recorder.h"
#include "platform/recorder/realtime_clock.h"
#include "quillora/recording/audio_mic_input.h"
#include "quillora/recording/recording_controller.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs the main thread's queued work here until a callback sets `done`. The flag is taken by
// reference so that the change is seen, and the 50 ms limit on each wait makes the loop look at it
// again even if no work arrives. There is no overall time limit.
void WaitForCompletion(const bool& done) {
    while (!done) {
        engine::MainThreadQueue::Instance().WaitForWork(std::chrono::milliseconds(50));
        engine::MainThreadQueue::Instance().Drain();
    }
}

// The recorder alone: 10 s of changing 1000x800 frames and a stereo tone, as
// fast as the encoder takes them.
void RecorderEncodes(benchmark::State& state) {
    const char* preset = state.range(0) == 0 ? "veryfast" : "ultrafast";
    // One picture plus 30 spare rows of 4,000 bytes. Frame f starts f % 30 rows in, so the last
    // start, 29 rows or 116,000 bytes, still leaves a whole picture of 3,200,000 bytes within the
    // buffer.
    std::vector<std::uint8_t> noise(1000 * 800 * 4 + 1000 * 4 * 30);
    // The fixed seed gives both presets the same pixels.
    std::mt19937 random(7);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random() & 0xFF);
    // 1024 samples for each of two channels, which is why `samples` goes up by 1024 a block and
    // not 2048.
    std::vector<float> block(1024 * 2);
    for (auto _ : state) {
        bool done = false;
        recorder::MP4RecorderOptions options;
        options.folder = std::filesystem::temp_directory_path() / "quillora-bench";
        options.preset = preset;
        // Nothing paces the commits here, so this is set; the scene bench runs in real time and
        // keeps the default.
        options.waitWhenFull = true;
        std::string path;
        auto start = Clock::now();
        {
            // The callback writes to `path` and `done`, so both are declared outside the
            // recorder's scope and outlive it.
            recorder::MP4Recorder rec(
                1000, 800, 30, 48000, 2, [&](const std::string& p) { path = p, done = true; },
                1024000, 3, options);
            std::int64_t samples = 0;
            for (int f = 0; f < 300; ++f) {
                // Multiplied before dividing, so rounding does not build up over the frames: frame
                // 299 is at 9,966,666,666 ns.
                std::int64_t t = f * 1'000'000'000LL / 30;
                // Sound is committed up to the picture's time before the picture. Blocks start
                // every 21.3 ms, so frame 0 gets one, frame 1 (33.3 ms) gets the one at 21.3, and
                // frame 2 (66.7 ms) gets those at 42.7 and 64.
                while (samples * 1'000'000'000LL / 48000 <= t) {
                    rec.CommitSamples(block, samples * 1'000'000'000LL / 48000);
                    samples += 1024;
                }
                // A picture that moves a little every frame, as a camera's does.
                rec.CommitFrame(std::span(noise).subspan((f % 30) * 4000, 1000 * 800 * 4), t);
            }
            rec.FinishWriting();
            WaitForCompletion(done);
        }
        // Seconds of video per second of work: 300 frames at 30 a second are 10 s, so finishing in
        // 4 s gives 2.5. The clock stops after the recorder is destroyed, so closing the file
        // counts.
        state.counters["realtime_factor"] = 10.0 / Seconds(Clock::now() - start);
        std::filesystem::remove(path);
    }
}
BENCHMARK(RecorderEncodes)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// Counts what the recorder gets while the real one (or none: frames only
// counted, to tell rendering from encoding) does the work.
class MeasuredRecorder : public recorder::MediaRecorder {
  public:
    MeasuredRecorder(std::shared_ptr<recorder::MP4Recorder> real, recorder::FrameSize size,
                     std::function<void(const std::string&)> completion)
        : real(std::move(real)), _size(size), _completion(std::move(completion)) {}
    recorder::FrameSize GetFrameSize() const override { return _size; }
    // Times only the real recorder's call, which is what the thread delivering the frame has to
    // wait for. Without a real one the sum stays near zero while the frames are still counted.
    void CommitFrame(std::span<const std::uint8_t> pixels, std::int64_t timestamp) override {
        auto start = Clock::now();
        if (real) real->CommitFrame(pixels, timestamp);
        commitSeconds += Seconds(Clock::now() - start);
        ++frames;
    }
    void CommitSamples(std::span<const float> samples, std::int64_t timestamp) override {
        if (real) real->CommitSamples(samples, timestamp);
    }
    // The completion is called once: the real recorder was given the same callback and reports the
    // path itself, so only a run without one reports here, with an empty path. The posted lambda
    // holds its own copy, so it does not need this object to be alive when the queue runs it.
    void FinishWriting() override {
        if (real) return real->FinishWriting();
        engine::MainThreadQueue::Instance().Post([c = _completion] { c(""); });
    }

    std::shared_ptr<recorder::MP4Recorder> real;
    double commitSeconds = 0;
    int frames = 0;

  private:
    recorder::FrameSize _size;
    std::function<void(const std::string&)> _completion;
};

// Returns ffprobe's description of the file's streams, read from its standard output to the end.
// If the pipe can't be opened the loop is skipped.
nlohmann::json Probe(const std::string& path) {
    std::string command = "ffprobe -v error -show_streams -of json '" + path + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    if (pipe) ::pclose(pipe);
    return nlohmann::json::parse(out, nullptr, false);
}

// The AR view with the book placed (the device walking around the table)
// and its recording, at 30 frames/s in real time.
void RecordingWhileTheSceneRenders(benchmark::State& state) {
    const double seconds = static_cast<double>(state.range(0));
    engine::Debug::SetConsoleEnabled(false);  // the figures alone on stdout
    auto& loop = engine::FrameLoop::Instance();
    engine::AudioOutput::UseDevice(engine::AudioDeviceKind::Null);
    engine::Renderer::StartHeadless();
    engine::Screen::SetPanel(1080, 1920, 420);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    auto settings = engine::Settings::Current();
    settings.microphone = "tone";
    engine::Settings::Set(settings);
    auto data = std::filesystem::temp_directory_path() / "quillora-bench-data";
    engine::Application::SetPersistentDataPath(data);
    engine::Preferences::SetString("mic", "true");

    bench::BuildARView(true, 30);
    auto& scene = engine::SceneManager::ActiveScene();
    scene.CreateObject("Mic")->AddComponent<quillora::AudioMicInput>();
    auto* controller =
        scene.CreateObject("Recording")->AddComponent<quillora::RecordingController>();
    // Shared with the controller, so the counts can still be read here once the controller has let
    // its recorder go. Stays null if the factory is never called.
    std::shared_ptr<MeasuredRecorder> measured;
    // 0: veryfast (the default), 1: ultrafast, 2: no encoder at all.
    const auto encoder = state.range(1);
    controller->recorderFactory = [&](quillora::RecordingController::RecorderRequest r) {
        recorder::MP4RecorderOptions options;
        options.preset = encoder == 1 ? "ultrafast" : "veryfast";
        auto real = encoder == 2 ? nullptr
                                 : std::make_shared<recorder::MP4Recorder>(
                                       r.width, r.height, r.frameRate, r.sampleRate, r.channelCount,
                                       r.completion, r.bitrate, r.keyframeInterval, options);
        measured = std::make_shared<MeasuredRecorder>(real, recorder::FrameSize{r.width, r.height},
                                                      r.completion);
        return measured;
    };
    std::string path;
    bool done = false;
    controller->completed.AddListener([&](const std::string& p) { path = p, done = true; });

    const auto frame = std::chrono::nanoseconds(1'000'000'000 / 30);
    auto next = Clock::now();
    double screenOnly = 0, withRecording = 0;
    int screenFrames = 0, recordedFrames = 0, late = 0;
    // Runs one frame and adds its working time, without the sleep, to `busy`. The deadline moves
    // by a fixed step and not from the current time, so a slow frame is caught up: after one of 50
    // ms, sleep_until returns at once and the next frame has only about 16.7 ms left of its slot.
    // Each frame that ends past its deadline counts as late.
    auto runFrame = [&](double& busy, int& count) {
        auto start = Clock::now();
        engine::Renderer::RenderScreen();
        loop.RunFrame();
        busy += Seconds(Clock::now() - start);
        ++count;
        next += frame;
        if (Clock::now() > next) ++late;
        std::this_thread::sleep_until(next);
    };
    for (auto _ : state) {
        // 30 frames without a recording give the baseline that recording_ms_per_frame is compared
        // with.
        for (int i = 0; i < 30; ++i) runFrame(screenOnly, screenFrames);
        late = 0;  // only the recording's frames count
        controller->StartRecording(60);
        auto start = Clock::now();
        // Ends when the controller stops by itself or, failing that, 0.7 s after the requested
        // length, when StopRecording below ends it.
        while (controller->IsRecording() && Seconds(Clock::now() - start) < seconds + 0.7) {
            runFrame(withRecording, recordedFrames);
        }
        controller->StopRecording(false);
        while (!done) runFrame(withRecording, recordedFrames);
    }
    // A run without an encoder reports an empty path; the empty object then has no streams, and
    // the starts and lengths stay 0.
    auto probe = path.empty() ? nlohmann::json::object() : Probe(path);
    double videoStart = 0, audioStart = 0, videoLength = 0, audioLength = 0;
    for (const auto& s : probe.value("streams", nlohmann::json::array())) {
        // ffprobe writes these times as JSON strings, hence the conversion; a stream that lacks
        // one counts as 0.
        double startTime = std::stod(s.value("start_time", "0"));
        double duration = std::stod(s.value("duration", "0"));
        (s["codec_type"] == "video" ? videoStart : audioStart) = startTime;
        (s["codec_type"] == "video" ? videoLength : audioLength) = duration;
    }
    state.counters["screen_ms_per_frame"] = 1000 * screenOnly / screenFrames;
    state.counters["recording_ms_per_frame"] = 1000 * withRecording / recordedFrames;
    // The max keeps a recorder that got no frames from dividing by zero.
    state.counters["commit_ms"] =
        measured ? 1000 * measured->commitSeconds / std::max(1, measured->frames) : 0;
    state.counters["frames_committed"] = measured ? measured->frames : 0;
    const bool encoded = measured && measured->real;
    state.counters["frames_dropped"] =
        encoded ? static_cast<double>(measured->real->FramesDropped()) : 0;
    state.counters["frames_encoded"] =
        encoded ? static_cast<double>(measured->real->FramesEncoded()) : 0;
    state.counters["late_frames"] = late;
    // Positive when the sound starts after the picture. With video from 0 to 60 s and sound from
    // 0.02 to 59.95 s, the start offset is 20 ms, the end offset is -50 ms, and av_offset_ms is
    // the larger size of the two, 50.
    state.counters["av_start_offset_ms"] = 1000 * (audioStart - videoStart);
    state.counters["av_end_offset_ms"] =
        1000 * (audioStart + audioLength - videoStart - videoLength);
    state.counters["av_offset_ms"] =
        1000 * std::max(std::abs(audioStart - videoStart),
                        std::abs(audioStart + audioLength - videoStart - videoLength));
    state.counters["video_seconds"] = videoLength;
    // Encoded frames over the video's length as ffprobe read it; with no encoder or no video, the
    // frames run over the requested seconds.
    state.counters["recorded_fps"] =
        encoded && videoLength > 0
            ? static_cast<double>(measured->real->FramesEncoded()) / videoLength
            : static_cast<double>(recordedFrames) / seconds;
    std::filesystem::remove_all(data);
    loop.Reset(std::make_unique<engine::VirtualClock>(60));
    engine::Debug::SetConsoleEnabled(true);
}
// The first argument is the recording's length in seconds, the second picks the encoder. One
// iteration each, since a run takes over a minute of real time.
BENCHMARK(RecordingWhileTheSceneRenders)
    ->Args({60, 0})
    ->Args({60, 1})
    ->Args({60, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
