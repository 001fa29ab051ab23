#include "apps/quillora/demo.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>

#include "apps/quillora/demo_album_seed.h"
#include "apps/quillora/embedded_backend.h"
#include "apps/quillora/frame_pump.h"
#include "apps/quillora/panel_journal.h"
#include "apps/quillora/panel_shots.h"
#include "apps/quillora/random_secret.h"
#include "apps/quillora/startup_walkthrough.h"
#include "apps/quillora/step_runner.h"
#include "apps/quillora/viewer_walkthrough.h"
#include "platform/backend/rest/endpoints.h"
#include "platform/backend/services.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/preferences.h"
#include "platform/engine/real_clock.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/settings.h"
#include "platform/engine/time.h"
#include "scenes/main_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxFramesPerSecond = 1000;
// Marks a folder as the demo's own, so a new run may empty it.
constexpr const char* kMarker = ".quillora-demo";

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

// The demo starts its own service; a settings file that names another one
// would leave half the app talking elsewhere.
std::optional<std::string> RefuseBackendAddresses(const engine::BackendSettings& backend) {
    for (const auto* address : {&backend.baseUrl, &backend.authUrl, &backend.secureTokenUrl,
                                &backend.databaseUrl, &backend.storageUrl, &backend.linksUrl,
                                &backend.messagingUrl, &backend.analyticsUrl, &backend.socialUrl}) {
        if (!address->empty()) {
            return "the demo runs its own backend: leave the backend addresses out of the "
                   "settings";
        }
    }
    return std::nullopt;
}

// A fresh folder: made when missing, emptied when an earlier run left it,
// refused when it holds anything else.
std::optional<std::string> PrepareOutFolder(const fs::path& folder) {
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        if (!fs::is_directory(folder, ec)) return folder.string() + " is not a folder";
        if (!fs::is_empty(folder, ec) && !fs::exists(folder / kMarker, ec)) {
            return folder.string() +
                   " holds files of something else; give the demo an empty or new folder";
        }
        for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry, ec);
        if (ec) return "cannot empty " + folder.string() + ": " + ec.message();
    }
    fs::create_directories(folder / "device", ec);
    if (!ec) fs::create_directories(folder / "backend", ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message();
    std::ofstream(folder / kMarker) << "made by quillora demo\n";
    return std::nullopt;
}

// What the run prints goes to the console and into report.txt.
class Transcript : public std::streambuf {
  public:
    explicit Transcript(std::ostream& console) : _console(console) {}
    std::string Text() const { return _text.str(); }

  protected:
    int overflow(int c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        _console.put(static_cast<char>(c));
        _text.put(static_cast<char>(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        _console.write(s, n);
        _text.write(s, n);
        return n;
    }
    int sync() override {
        _console.flush();
        return 0;
    }

  private:
    std::ostream& _console;
    std::ostringstream _text;
};

void PrintSummary(std::ostream& out, const StepRunner& steps, const PanelJournal& journal,
                  const PanelShots& shots, const FramePump& pump, const DemoUser& user,
                  const SeedOutcome& seed, const ViewerOutcome& viewer, double realSeconds,
                  const fs::path& folder) {
    int passed = 0;
    int shown = 0;
    for (const auto& result : steps.Results()) {
        if (result.outcome == StepRunner::Result::Outcome::Passed) ++passed;
    }
    for (const auto& entry : journal.Entries()) shown += entry.shown ? 1 : 0;
    out << "\nSummary\n";
    out << fmt::format("  steps: {} of {} passed\n", passed, steps.Results().size());
    for (const auto& result : steps.Results()) {
        if (result.outcome == StepRunner::Result::Outcome::Failed) {
            out << fmt::format("  failed: {}: {}\n", result.title, result.failure);
        } else if (result.outcome == StepRunner::Result::Outcome::Skipped) {
            out << fmt::format("  skipped: {}\n", result.title);
        }
    }
    out << fmt::format("  panels: shown {} times, hidden {} times\n", shown,
                       journal.Entries().size() - shown);
    out << fmt::format("  screenshots: {}\n", shots.Files().size());
    for (const auto& file : shots.Files()) out << "    " << file << '\n';
    if (!viewer.recording.empty()) {
        out << fmt::format("  recording: {}\n", viewer.recording);
        for (const auto& stream : viewer.recordingStreams) out << "    " << stream << '\n';
    }
    out << fmt::format("  user: {} <{}>\n", user.name, user.email);
    out << fmt::format("  demo album on the backend: {}\n",
                       seed.kind == SeedOutcome::Kind::Seeded ? seed.text : "none");
    out << fmt::format("  frames: {} ({:.2f} s of frame time)\n", pump.Frames(),
                       engine::Time::CurrentTime());
    out << fmt::format("  real time: {:.2f} s\n", realSeconds);
    out << fmt::format("  output: {}\n", folder.string());
    out.flush();
}

}  // namespace

fs::path DefaultSeedFolder() {
    return QUILLORA_SEED_DIR;
}

std::optional<std::string> ParseDemoOptions(const std::vector<std::string>& args,
                                            DemoOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--real-time") {
            options.realTime = true;
            continue;
        }
        if (arg == "--log") {
            options.logToConsole = true;
            continue;
        }
        if (arg != "--out" && arg != "--fps" && arg != "--settings" && arg != "--seed") {
            return "unknown option " + arg;
        }
        if (i + 1 == args.size()) return arg + " needs a value";
        const std::string& value = args[++i];
        if (arg == "--settings") {
            options.settingsFile = value;
        } else if (arg == "--out") {
            if (value.empty()) return "--out needs a folder";
            options.outFolder = value;
        } else if (arg == "--seed") {
            options.seedFolder = value;
        } else if (!ParseCount(value, kMaxFramesPerSecond, options.framesPerSecond)) {
            return fmt::format("--fps needs a whole number from 1 to {}, not \"{}\"",
                               kMaxFramesPerSecond, value);
        }
    }
    return std::nullopt;
}

int RunDemo(const DemoOptions& options, std::unique_ptr<engine::Clock> clock,
            std::ostream& console) {
    Transcript transcript(console);
    std::ostream out(&transcript);
    auto stop = [&](const std::string& error) {
        engine::Debug::LogError(error);
        out << "quillora demo: " << error << '\n';
        return 1;
    };
    if (options.settingsFile) {
        if (auto error = engine::Settings::Load(*options.settingsFile)) return stop(*error);
    }
    const engine::Settings loaded = engine::Settings::Current();
    if (auto error = RefuseBackendAddresses(loaded.backend)) return stop(*error);
    const fs::path folder = fs::absolute(options.outFolder);
    if (auto error = PrepareOutFolder(folder)) return stop(*error);

    const auto realStart = std::chrono::steady_clock::now();
    const fs::path previousDataPath = engine::Application::PersistentDataPath();
    engine::Application::SetPersistentDataPath(folder / "device");
    engine::Preferences::Unload();
    engine::Debug::SetLogFile(folder / "quillora.log");
    engine::Debug::SetConsoleEnabled(options.logToConsole);
    LogSettings(loaded);
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::move(clock));
    engine::Application::SetTargetFrameRate(options.framesPerSecond);

    int code = 1;
    {
        EmbeddedBackend service(folder / "backend", folder / "backend.log");
        if (auto error = service.Start()) {
            code = stop(*error);
        } else {
            out << "Backend: " << service.BaseUrl() << " (data in backend/)\n";
            engine::Settings::Set(service.PointedAtThis(loaded));
            const fs::path seedFolder =
                options.seedFolder.empty() ? DefaultSeedFolder() : options.seedFolder;
            const SeedOutcome seed = SeedDemoAlbum(
                seedFolder, backend::Endpoints::FromSettings(engine::Settings::Current()));
            out << "Demo album: "
                << (seed.kind == SeedOutcome::Kind::Seeded ? "seeded " : "not seeded, ")
                << seed.text << '\n';
            if (seed.kind == SeedOutcome::Kind::Failed) {
                code = stop("the demo album could not be put on the backend");
            } else {
                EmbeddedBackend::InstallRestServices();
                const DemoUser user{"Rosa", "rosa@example.test", RandomSecret()};
                FramePump pump;
                PanelJournal journal(out);
                std::string renderError;
                if (!engine::Renderer::StartHeadless(&renderError)) {
                    out << "Renderer: none, so no screenshots (" << renderError << ")\n";
                }
                PanelShots shots(journal, folder, out);
                StepRunner steps(pump, journal, out, options.framesPerSecond);
                steps.SetBeforeSubmit([&shots](const std::string& path) { shots.Take(path); });
                scenes::RegisterMainScene();
                engine::SceneManager::LoadScene(scenes::kMainSceneName);
                journal.Watch();
                out << "Scene \"" << scenes::kMainSceneName << "\" loaded; panels as they go:\n";
                WalkThroughStartup(steps, journal, user, seed.kind == SeedOutcome::Kind::Seeded);
                ViewerOutcome viewer;
                if (seed.kind == SeedOutcome::Kind::Seeded) {
                    viewer = WalkThroughViewer(steps, journal, shots, folder);
                } else {
                    out << "\nNo demo album on the backend: no shared link to open\n";
                }
                if (pump.TransferStalled()) {
                    out << "  note: a backend answer took over a minute; frames went on without "
                           "it\n";
                }
                const double realSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart)
                        .count();
                PrintSummary(out, steps, journal, shots, pump, user, seed, viewer, realSeconds,
                             folder);
                code = steps.AllPassed() ? 0 : 1;
                // The scene's objects go before the services and the statics they use.
                loop.Reset(std::make_unique<engine::RealClock>());
            }
        }
        backend::Services::SetCurrent(nullptr);
    }
    loop.Reset(std::make_unique<engine::RealClock>());
    std::ofstream(folder / "report.txt") << transcript.Text();
    engine::Settings::Set(loaded);
    engine::Preferences::Unload();
    engine::Application::SetPersistentDataPath(previousDataPath);
    engine::Debug::SetConsoleEnabled(true);
    engine::Debug::SetLogFile({});
    return code;
}

}  // namespace quillora
