#include "apps/quillora/demo.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/real_clock.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"

namespace quillora {
namespace {

constexpr int kMaxFrames = 1'000'000;
constexpr int kMaxFramesPerSecond = 1000;
constexpr const char* kSceneName = "Main";

bool ParseCount(const std::string& text, int max, int& out) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > max) {
        return false;
    }
    out = value;
    return true;
}

void LogSettings(const engine::Settings& settings) {
    // The api key stays out of the log: only whether one was given.
    engine::Debug::Log("Settings: " + settings.ToJsonText());
    if (!settings.backend.apiKey.empty()) engine::Debug::Log("Settings: backend.apiKey (set)");
}

}  // namespace

std::optional<std::string> ParseDemoOptions(const std::vector<std::string>& args,
                                            DemoOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--frames" && arg != "--fps" && arg != "--settings") {
            return "unknown option " + arg;
        }
        if (i + 1 == args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (arg == "--settings") {
            options.settingsFile = value;
        } else if (arg == "--frames" && !ParseCount(value, kMaxFrames, options.frames)) {
            return fmt::format("--frames needs a whole number from 1 to {}, not \"{}\"", kMaxFrames,
                               value);
        } else if (arg == "--fps" &&
                   !ParseCount(value, kMaxFramesPerSecond, options.framesPerSecond)) {
            return fmt::format("--fps needs a whole number from 1 to {}, not \"{}\"",
                               kMaxFramesPerSecond, value);
        }
    }
    return std::nullopt;
}

int RunDemo(const DemoOptions& options, std::unique_ptr<engine::Clock> clock) {
    if (options.settingsFile) {
        if (auto error = engine::Settings::Load(*options.settingsFile)) {
            engine::Debug::LogError(*error);
            return 1;
        }
    }
    LogSettings(engine::Settings::Current());

    engine::Application::SetTargetFrameRate(options.framesPerSecond);
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::move(clock));
    engine::SceneManager::RegisterScene(kSceneName, [](engine::Scene&) {});
    engine::SceneManager::LoadScene(kSceneName);
    loop.RunFrames(options.frames);

    engine::Debug::Log(
        fmt::format("Ran {} frames of scene \"{}\" at a target of {} fps in {:.2f} s",
                    engine::Time::FrameCount() + 1, kSceneName, options.framesPerSecond,
                    engine::Time::RealtimeSinceStartup()));
    // Objects go before the statics they may refer to.
    loop.Reset(std::make_unique<engine::RealClock>());
    return 0;
}

}  // namespace quillora
