/*
 * Runs the app on a data folder from its start to an orderly end, and hands links to an app that
 * already runs. A run claims the folder by listening on its link socket, settles which backend to
 * use, connects the link services, starts a renderer, loads the scene and loops over frames until
 * a signal or the closed window stops it. The order matters: settings must be final before links
 * are checked, and teardown goes from the scene back to the services. Opening a link tries the
 * socket first and falls back to starting the app with it.
 */
#include "apps/quillora/run_command.h"

#include <fmt/format.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "apps/quillora/demo.h"
#include "apps/quillora/demo_album_seed.h"
#include "apps/quillora/desktop_phone.h"
#include "apps/quillora/embedded_backend.h"
#include "apps/quillora/link_socket.h"
#include "apps/quillora/panel_journal.h"
#include "apps/quillora/url_handoff.h"
#include "apps/quillora/window_input.h"
#include "platform/backend/dynamic_links.h"
#include "platform/backend/services.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/frame_loop.h"
#include "platform/engine/preferences.h"
#include "platform/engine/real_clock.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "platform/engine/video/ffmpeg_log.h"
#include "scenes/main_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The one thing the signal handler touches; the language lets a handler write a volatile
// sig_atomic_t.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
}

// Ends the run on Ctrl+C or a polite kill, between frames.
class StopSignals {
  public:
    StopSignals() {
        // Cleared before the handlers go in, so a signal that ended an earlier run in this process
        // does not end this one before its first frame.
        stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = RequestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &_previousInt);
        sigaction(SIGTERM, &action, &_previousTerm);
    }
    ~StopSignals() {
        sigaction(SIGINT, &_previousInt, nullptr);
        sigaction(SIGTERM, &_previousTerm, nullptr);
    }

  private:
    struct sigaction _previousInt {};
    struct sigaction _previousTerm {};
};

// What the link socket's thread needs to take a link: set on the main
// thread once the backend is there, read on the socket's thread.
class LinkReceiver {
  public:
    void Ready(engine::Settings settings, std::shared_ptr<backend::DynamicLinks> links) {
        std::lock_guard lock(_mutex);
        _settings = std::move(settings);
        _links = std::move(links);
    }
    std::optional<std::string> Take(const std::string& link) {
        std::lock_guard lock(_mutex);
        if (!_links) return "the app is still starting; try again in a moment";
        if (auto refusal = RefuseForeignLink(link, _settings)) return refusal;
        // Still under the lock, so a Ready that takes the links away waits until this link has
        // been passed on.
        _links->SimulateReceived(link);
        return std::nullopt;
    }

  private:
    std::mutex _mutex;
    engine::Settings _settings;
    std::shared_ptr<backend::DynamicLinks> _links;
};

bool IsWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::optional<std::string> PrepareDataFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder / "device", ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message();
    return std::nullopt;
}

// Frames on the real clock until the window closes or a stop signal.
void RunFrames(UrlHandoff& urls, PanelJournal& journal, WindowInput* window) {
    auto& loop = engine::FrameLoop::Instance();
    // Both conditions are tested between frames, so a frame under way is finished first. Without a
    // window, a signal is what ends the loop.
    while (!stopRequested && (!window || engine::Renderer::WindowOpen())) {
        loop.RunFrame();
        journal.FollowScene();
        if (window) window->FollowScreen();
        urls.HandOver();
    }
}

}  // namespace

PhonePanel PanelOf(const std::string& device) {
    return device == "ios" ? PhonePanel{390, 844, 163.0f} : PhonePanel{412, 915, 160.0f};
}

// An empty variable counts as unset. XDG_DATA_HOME=/x gives /x/quillora; without it, HOME=/home/me
// gives /home/me/.local/share/quillora. With neither, the path is relative to the working
// directory, and RunApp and OpenLink make it absolute.
fs::path DefaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return fs::path(xdg) / "quillora";
    }
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / ".local" / "share" / "quillora";
}

// Walks the arguments once, in whatever order they come, and returns the first error; options read
// before it stay set. An option given twice keeps its last value, while a second link is an error.
// Whether the link belongs to the app is left to RunApp, which knows the settings.
std::optional<std::string> ParseRunOptions(const std::vector<std::string>& args,
                                           RunOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--headless") {
            options.headless = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            if (!options.link.empty()) return "one link at a time, not also " + arg;
            options.link = arg;
            continue;
        }
        // Names are checked before values, so an unknown option at the end is reported as unknown,
        // not as lacking a value.
        if (arg != "--device" && arg != "--data" && arg != "--gallery" && arg != "--backend" &&
            arg != "--settings") {
            return "unknown option " + arg;
        }
        if (i + 1 == args.size()) return arg + " needs a value";
        // Takes the next argument whatever it looks like: in "--data --headless" the second word
        // is the folder's name.
        const std::string& value = args[++i];
        if (value.empty()) return arg + " needs a value";
        if (arg == "--device") {
            if (value != "ios" && value != "android") {
                return "--device is ios or android, not \"" + value + "\"";
            }
            options.device = value;
        } else if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--gallery") {
            options.galleryFolder = value;
        } else if (arg == "--settings") {
            options.settingsFile = value;
        } else {
            if (!IsWebAddress(value)) return "--backend needs an http or https address";
            options.backendUrl = value;
        }
    }
    return std::nullopt;
}

int RunApp(const RunOptions& options, std::ostream& out) {
    // Whoever watches the app (a person, a test through a pipe) sees each line as it happens.
    out << std::unitbuf;
    auto stop = [&out](const std::string& error) {
        out << "quillora run: " << error << std::endl;
        return 1;
    };
    if (options.settingsFile) {
        if (auto error = engine::Settings::Load(*options.settingsFile)) return stop(*error);
    }
    engine::Settings settings = engine::Settings::Current();
    // The command line wins over the settings file. An address still empty after this makes the
    // run start a backend of its own below.
    if (!options.backendUrl.empty()) settings.backend.baseUrl = options.backendUrl;
    const fs::path folder =
        fs::absolute(options.dataFolder.empty() ? DefaultDataFolder() : options.dataFolder);
    if (auto error = PrepareDataFolder(folder)) return stop(*error);

    // Declared before the socket server and so destroyed after it: the server's destructor joins
    // the thread that calls Take, which must not find the receiver gone.
    LinkReceiver receiver;
    LinkSocketServer linkSocket(
        [&receiver](const std::string& link) { return receiver.Take(link); });
    // Comes before the log and the backend are set up in the folder, so a second app on the same
    // folder stops here. Links that arrive between now and Ready are refused as too early.
    if (auto error = linkSocket.Listen(folder)) return stop(*error);

    StopSignals signals;
    const DesktopPhone phone(
        options.device == "ios" ? engine::RuntimePlatform::IPhonePlayer
                                : engine::RuntimePlatform::Android,
        options.galleryFolder.empty() ? folder / "gallery" : options.galleryFolder);
    engine::Application::SetPersistentDataPath(folder / "device");
    engine::Preferences::Unload();
    engine::Debug::SetLogFile(folder / "quillora.log");
    engine::SendFfmpegMessagesToLog();
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::make_unique<engine::RealClock>());
    engine::Application::SetTargetFrameRate(60);

    int code = 0;
    {
        // Declared first in this block and so destroyed last: the backend outlives `links` and the
        // window.
        std::unique_ptr<EmbeddedBackend> embedded;
        if (settings.backend.baseUrl.empty()) {
            // The tutorial's demo book opens from the backend like any shared
            // book, so a backend of its own holds it from its first start on.
            const bool firstStart = !fs::exists(folder / "backend");
            embedded =
                std::make_unique<EmbeddedBackend>(folder / "backend", folder / "backend.log");
            if (auto error = embedded->Start()) return stop(*error);
            settings = embedded->PointedAtThis(settings);
            // Tells whether the backend's folder was missing before EmbeddedBackend was made, so
            // that test must stay ahead of it. A seed that fails is printed and the run goes on.
            if (firstStart) {
                const SeedOutcome seed =
                    SeedDemoAlbum(DefaultSeedFolder(), backend::Endpoints::FromSettings(settings));
                out << "Demo album: "
                    << (seed.kind == SeedOutcome::Kind::Seeded ? "seeded " : "not seeded, ")
                    << seed.text << '\n';
            }
        }
        engine::Settings::Set(settings);
        // Checked here and not while parsing, because the short-link domain comes from the
        // settings, which an embedded backend may just have replaced.
        if (!options.link.empty()) {
            if (auto refusal = RefuseForeignLink(options.link, settings)) return stop(*refusal);
        }
        EmbeddedBackend::InstallRestServices();
        auto links = backend::DynamicLinks::DefaultInstance();
        // From here on the socket's thread can pass links on.
        receiver.Ready(settings, links);
        if (!options.link.empty()) links->SimulateReceived(options.link);

        const PhonePanel panel = PanelOf(options.device);
        engine::Screen::SetPanel(panel.width, panel.height, panel.dpi);
        std::unique_ptr<WindowInput> window;
        std::string renderError;
        if (options.headless) {
            if (!engine::Renderer::StartHeadless(&renderError)) {
                out << "Renderer: none (" << renderError << ")" << std::endl;
            }
        } else if (!engine::Renderer::StartWindow("Quillora", panel.width, panel.height,
                                                  &renderError)) {
            // Sets the code instead of returning, so the teardown below still runs.
            code = stop("no window: " + renderError + " (--headless runs without one)");
        } else {
            window = std::make_unique<WindowInput>(panel.dpi);
        }
        if (code == 0) {
            out << fmt::format("Quillora on {} ({}), data in {}\n", options.device,
                               window ? "window" : "headless", folder.string());
            out << "Backend: " << settings.backend.baseUrl << '\n';
            out << "Links: quillora open LINK --data " << folder.string() << '\n';
            if (window) out << WindowInput::kHelp;
            out << "Ctrl+C ends the app; panels as they go:" << std::endl;
            UrlHandoff urls(out);
            PanelJournal journal(out);
            scenes::RegisterMainScene();
            engine::SceneManager::LoadScene(scenes::kMainSceneName);
            journal.Watch();
            RunFrames(urls, journal, window.get());
            out << "Quillora ended" << std::endl;
        }
        // The scene's objects go before the window, the services and the statics they use.
        loop.Reset(std::make_unique<engine::RealClock>());
        window.reset();
        engine::Renderer::Stop();
        // The socket listens until RunApp returns. With the links taken away, a link arriving now
        // is refused instead of reaching services that are being taken down.
        receiver.Ready(settings, nullptr);
        backend::Services::SetCurrent(nullptr);
    }
    engine::Preferences::Unload();
    engine::Debug::SetLogFile({});
    return code;
}

// Returns 0 when the running app took the link, 1 when it was refused, 2 for bad arguments, and
// otherwise what startApp returns.
int OpenLink(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::function<int(const std::vector<std::string>&)>& startApp) {
    std::string link;
    fs::path folder;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A --data without a value, or with an empty one, falls through to the last branch and is
        // reported as unexpected, as is a second link.
        if (args[i] == "--data" && i + 1 < args.size() && !args[i + 1].empty()) {
            folder = args[++i];
        } else if (args[i].rfind("--", 0) != 0 && link.empty()) {
            link = args[i];
        } else {
            err << "quillora open: unexpected " << args[i] << '\n';
            return 2;
        }
    }
    if (link.empty()) {
        err << "quillora open: which link?\n";
        return 2;
    }
    if (folder.empty()) folder = DefaultDataFolder();
    folder = fs::absolute(folder);
    const LinkDelivery delivery = SendLink(folder, link);
    switch (delivery.outcome) {
        case LinkDelivery::Outcome::Taken:
            out << "The app on " << folder.string() << " opens " << link << '\n';
            return 0;
        case LinkDelivery::Outcome::Refused:
            err << "quillora open: refused: " << delivery.text << '\n';
            return 1;
        // Also reached when an app took the connection but did not answer in time. A new run on
        // that folder then stops at Listen if the old socket still accepts connections.
        case LinkDelivery::Outcome::NoApp:
            break;
    }
    out << "No app runs on " << folder.string() << "; starting one with the link\n";
    out.flush();
    std::vector<std::string> runArgs{"--data", folder.string(), link};
    // Either variable, when not empty, counts as a display to open a window on, X11 or Wayland.
    // With neither, the new app is started headless.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!(display && *display) && !(wayland && *wayland))
        runArgs.insert(runArgs.begin(), "--headless");
    return startApp(runArgs);
}

}  // namespace quillora
