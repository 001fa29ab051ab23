/*
 * Runs one demo phone from start to end and turns its command line to and from DeviceOptions.
 * RunDemoDevice points the settings at the given backend, switches the engine's process-wide state
 * to the phone's folder, loads the main scene and lets the walkthrough of the phone's role drive
 * it through a StepRunner. Callbacks around each step cut the printed text and the screenshots
 * into a DeviceRecord, which is written last and decides the exit code together with the write
 * itself. The order matters: settings come before the REST services, and the scene's objects go
 * before those services do.
 */
#include "apps/quillora/demo_device.h"

#include <fmt/format.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "apps/quillora/creator_walkthrough.h"
#include "apps/quillora/desktop_phone.h"
#include "apps/quillora/device_record.h"
#include "apps/quillora/embedded_backend.h"
#include "apps/quillora/frame_pump.h"
#include "apps/quillora/panel_journal.h"
#include "apps/quillora/panel_shots.h"
#include "apps/quillora/random_secret.h"
#include "apps/quillora/startup_walkthrough.h"
#include "apps/quillora/step_runner.h"
#include "apps/quillora/transcript.h"
#include "apps/quillora/viewer_walkthrough.h"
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
#include "platform/engine/video/ffmpeg_log.h"
#include "platform/engine/web_traffic.h"
#include "scenes/main_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

void LogSettings(const engine::Settings& settings) {
    // The api key stays out of the log: only whether one was given.
    engine::Debug::Log("Settings: " + settings.ToJsonText());
    if (!settings.backend.apiKey.empty()) engine::Debug::Log("Settings: backend.apiKey (set)");
}

// Splits at newlines and drops them. A final newline adds no empty line, while blank lines inside
// are kept: "a\n\nb\n" gives "a", "" and "b", and empty text gives nothing.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The build's sample gallery copied into the phone's folder, so that what the
// phone saves to its gallery lands in the copy and never in the build. Times
// are kept: the gallery lists its items by them.
std::optional<std::string> CopySampleGallery(const fs::path& to) {
    const fs::path from = QUILLORA_SAMPLE_GALLERY_DIR;
    std::error_code ec;
    // A source folder that cannot be opened yields the end iterator with `ec` set, so the loop is
    // passed over and the error text after it reports the failure.
    for (auto it = fs::recursive_directory_iterator(from, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Dot entries are left out. For a dot folder the pending recursion is cancelled too,
        // otherwise the next increment would walk into it and copy its contents.
        if (it->path().filename().string().starts_with(".")) {
            it.disable_recursion_pending();
            continue;
        }
        // The path below the source is kept, so a file at album/a.jpg in the sample lands at
        // album/a.jpg in the copy. The walk meets a folder before its contents, so the folder
        // exists by the time its files are copied.
        const fs::path copy = to / it->path().lexically_relative(from);
        if (it->is_directory(ec)) {
            // No overwrite option is given to the file copy in the next branch, so a file already
            // present in the target ends the copy with an error.
            fs::create_directories(copy, ec);
        } else if (fs::copy_file(it->path(), copy, ec)) {
            fs::last_write_time(copy, fs::last_write_time(it->path(), ec), ec);
        }
        // Leaves before the loop's increment, which reuses `ec` and would clear the error on
        // success.
        if (ec) break;
    }
    if (ec) return "cannot copy the sample gallery " + from.string() + ": " + ec.message();
    return std::nullopt;
}

// A phone the app was just installed on: the viewer skips the tutorial and
// has no account yet when the link comes.
void FirstStartOfViewer(StepRunner& steps, const PanelJournal& journal) {
    steps.Step("First start on the viewer's phone: the tutorial skipped", [&] {
        // The step goes on once the journal has a time of 0 or later for the splash being hidden.
        // The tutorial is looked for only after that.
        steps.WaitFor("the splash goes", [&] { return journal.LastTime("Splash", false) >= 0.0f; });
        steps.ExpectShown({"Menu", "CreateAccount", "Tutorial"});
        steps.Tap("Tutorial/Skip");
        // The same list without "Tutorial" shows that the tap closed the tutorial and left the
        // other two panels up.
        steps.ExpectShown({"Menu", "CreateAccount"});
    });
}

// The newest video the app recorded, copied beside the record; "" for none.
std::string KeepRecording(const fs::path& folder) {
    std::error_code ec;
    fs::path newest;
    fs::file_time_type newestTime;
    // When there is no recordings folder the iterator is at its end at once, `newest` stays empty
    // and the result is "".
    for (const auto& entry : fs::directory_iterator(folder / "device" / "recordings", ec)) {
        if (entry.path().extension() != ".mp4") continue;
        const auto time = entry.last_write_time(ec);
        // The empty check lets the first video in whatever its time. On equal times the one met
        // first stays.
        if (newest.empty() || time > newestTime) {
            newest = entry.path();
            newestTime = time;
        }
    }
    if (newest.empty()) return "";
    fs::copy_file(newest, folder / "recording.mp4", fs::copy_options::overwrite_existing, ec);
    // The name is relative to the phone's folder, as paths in the record must be. A failed copy
    // counts as no recording.
    return ec ? "" : "recording.mp4";
}

}  // namespace

// These words are also what ParseDeviceOptions accepts after --role and what the record carries as
// its role, so they must change together.
const char* RoleName(DeviceRole role) {
    return role == DeviceRole::Creator ? "creator" : "viewer";
}

std::optional<int> ParseFramesPerSecond(const std::string& text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be the number: "60" gives 60, while "60fps" stops early and is
    // refused. Empty text and numbers too large for an int come back as an error, and "0", "-5"
    // and "1001" fall outside the range.
    if (error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > kMaxFramesPerSecond) {
        return std::nullopt;
    }
    return value;
}

// The counterpart of ParseDeviceOptions: a new option has to be added to both. Empty or unset
// values are left out, so the parser's side keeps its defaults for them.
std::vector<std::string> DeviceArguments(const DeviceOptions& options) {
    std::vector<std::string> args = {
        "--role",    RoleName(options.role), "--out", options.folder.string(),
        "--backend", options.backendUrl,     "--fps", std::to_string(options.framesPerSecond)};
    if (!options.link.empty()) args.insert(args.end(), {"--link", options.link});
    if (!options.storageUrl.empty()) args.insert(args.end(), {"--storage", options.storageUrl});
    if (!options.gallery.empty()) args.insert(args.end(), {"--gallery", options.gallery.string()});
    if (options.settingsFile)
        args.insert(args.end(), {"--settings", options.settingsFile->string()});
    if (options.realTime) args.push_back("--real-time");
    if (options.logToConsole) args.push_back("--log");
    if (options.demoAlbumOnBackend) args.push_back("--demo-album");
    return args;
}

// Writes into `options` as it reads, so after an error some fields may already be changed. When an
// option is repeated, the last one counts.
std::optional<std::string> ParseDeviceOptions(const std::vector<std::string>& args,
                                              DeviceOptions& options) {
    bool hasRole = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The conditional picks the field itself, not its value, so the one assignment sets the
        // matching flag.
        if (arg == "--real-time" || arg == "--log" || arg == "--demo-album") {
            (arg == "--real-time" ? options.realTime
             : arg == "--log"     ? options.logToConsole
                                  : options.demoAlbumOnBackend) = true;
            continue;
        }
        // Unknown names are refused before a value is looked for, so the chain below only sees
        // names from this list, and its last two branches can belong to --fps.
        if (arg != "--role" && arg != "--out" && arg != "--backend" && arg != "--link" &&
            arg != "--gallery" && arg != "--fps" && arg != "--settings" && arg != "--storage") {
            return "unknown option " + arg;
        }
        if (i + 1 == args.size()) return arg + " needs a value";
        // Steps over the value as well. It is taken as it stands, even when it looks like an
        // option: "--out --log" makes the folder "--log".
        const std::string& value = args[++i];
        if (arg == "--role") {
            if (value != "creator" && value != "viewer") return "--role is creator or viewer";
            options.role = value == "creator" ? DeviceRole::Creator : DeviceRole::Viewer;
            hasRole = true;
        } else if (arg == "--out") {
            options.folder = value;
        } else if (arg == "--backend") {
            options.backendUrl = value;
        } else if (arg == "--link") {
            options.link = value;
        } else if (arg == "--storage") {
            options.storageUrl = value;
        } else if (arg == "--gallery") {
            options.gallery = value;
        } else if (arg == "--settings") {
            options.settingsFile = value;
        } else if (auto fps = ParseFramesPerSecond(value)) {
            options.framesPerSecond = *fps;
        } else {
            return "--fps needs a whole number from 1 to " + std::to_string(kMaxFramesPerSecond);
        }
    }
    // Checked after the loop, since the options may come in any order.
    if (!hasRole || options.folder.empty() || options.backendUrl.empty()) {
        return "--role, --out and --backend are needed";
    }
    if (options.role == DeviceRole::Viewer && options.link.empty())
        return "the viewer needs --link";
    return std::nullopt;
}

// A settings file that fails to load, a folder that cannot be made or a gallery that cannot be
// copied ends the run with 1 before the app starts, and no record is written.
int RunDemoDevice(const DeviceOptions& options, std::unique_ptr<engine::Clock> clock,
                  std::ostream& console) {
    // All output goes through the transcript, so that the text of each step can be taken out of it
    // again for the record.
    Transcript transcript(console);
    std::ostream out(&transcript);
    const auto realStart = std::chrono::steady_clock::now();
    if (options.settingsFile) {
        if (auto error = engine::Settings::Load(*options.settingsFile)) {
            out << "quillora demo-device: " << *error << '\n';
            return 1;
        }
    }
    // Taken after the settings file is loaded and before the backend address goes in; this is the
    // copy put back in force at the end.
    const engine::Settings loaded = engine::Settings::Current();
    engine::Settings settings = loaded;
    // Null when the variable is not set, which becomes an empty key. The text is copied before the
    // variable is removed, and the pointer must not be used after that.
    const char* apiKey = std::getenv(kDemoApiKeyVariable);
    settings =
        EmbeddedBackend::PointedAt(std::move(settings), options.backendUrl, apiKey ? apiKey : "");
    // Has to follow PointedAt, which makes the backend the one address for everything; only
    // storage is then moved to its own.
    if (!options.storageUrl.empty()) settings.backend.storageUrl = options.storageUrl;
    // Nothing this process starts needs it.
    unsetenv(kDemoApiKeyVariable);
    const fs::path folder = fs::absolute(options.folder);
    std::error_code ec;
    fs::create_directories(folder / "device", ec);
    if (ec) {
        out << "quillora demo-device: cannot make " << folder.string() << ": " << ec.message()
            << '\n';
        return 1;
    }
    // Declared outside the scene's block because it must outlive the scene. It stays empty for the
    // viewer.
    std::optional<DesktopPhone> phone;
    if (options.role == DeviceRole::Creator) {
        const fs::path gallery = options.gallery.empty() ? folder / "gallery" : options.gallery;
        if (options.gallery.empty()) {
            if (auto error = CopySampleGallery(gallery)) {
                out << "quillora demo-device: " << *error << '\n';
                return 1;
            }
        }
        phone.emplace(engine::RuntimePlatform::Android, gallery);
    }

    // From here on process-wide state is switched, and the lines at the end put the settings, the
    // data path and the logging back. A return added in between would skip them.
    const fs::path previousDataPath = engine::Application::PersistentDataPath();
    engine::Application::SetPersistentDataPath(folder / "device");
    engine::Preferences::Unload();
    engine::Debug::SetLogFile(folder / "quillora.log");
    engine::SendFfmpegMessagesToLog();
    engine::Debug::SetConsoleEnabled(options.logToConsole);
    // Comes after the log file is set, so that the settings land in this phone's log.
    LogSettings(settings);
    auto& loop = engine::FrameLoop::Instance();
    loop.Reset(std::move(clock));
    engine::Application::SetTargetFrameRate(options.framesPerSecond);
    // The services are installed over the settings in force, so these must be set first.
    engine::Settings::Set(settings);
    EmbeddedBackend::InstallRestServices();
    // The totals run on for the whole process, so the phone's share is a difference: 1000 bytes
    // before and 5000 after count as 4000.
    const auto trafficBefore = engine::WebTraffic::Totals();

    DeviceRecord record;
    record.role = RoleName(options.role);
    {
        FramePump pump;
        PanelJournal journal(out);
        std::string renderError;
        // Without a renderer the run still goes on; only the pictures are missing.
        if (!engine::Renderer::StartHeadless(&renderError)) {
            out << "Renderer: none, so no screenshots (" << renderError << ")\n";
        }
        PanelShots shots(journal, folder, out);
        StepRunner steps(pump, journal, out, options.framesPerSecond);
        steps.SetBeforeSubmit([&shots](const std::string& path) { shots.Take(path); });
        // Where the transcript and the list of shots stood when the step began. With 3 shots taken
        // by then, the step's own start at index 3.
        std::size_t printedMark = 0;
        std::size_t shotsMark = 0;
        steps.SetStepWatch(
            [&] {
                printedMark = transcript.Size();
                shotsMark = shots.Files().size();
            },
            [&](const StepRunner::Result& result) {
                DeviceStep step{result, {}, {}};
                // A skipped step is recorded with no lines or shots, but still counts among the
                // steps that AllPassed compares with the passed ones.
                if (result.outcome != StepRunner::Result::Outcome::Skipped) {
                    step.lines = Lines(transcript.Since(printedMark));
                    step.shots.assign(
                        shots.Files().begin() + static_cast<std::ptrdiff_t>(shotsMark),
                        shots.Files().end());
                }
                record.steps.push_back(std::move(step));
            });
        scenes::RegisterMainScene();
        engine::SceneManager::LoadScene(scenes::kMainSceneName);
        journal.Watch();
        out << "Scene \"" << scenes::kMainSceneName << "\" loaded; panels as they go:\n";
        if (options.role == DeviceRole::Creator) {
            const DemoUser user{"Rosa", "rosa@example.test", RandomSecret()};
            WalkThroughStartup(steps, journal, shots, user, options.demoAlbumOnBackend);
            // The callback makes the file that the storage in front of the backend waits for
            // before it accepts uploads. The walk decides when to call it.
            record.link = WalkThroughCreator(steps, shots, [folder] {
                std::ofstream(folder / kUploadsReleasedName) << "released\n";
            });
        } else {
            FirstStartOfViewer(steps, journal);
            WalkThroughViewer(steps, journal, shots, options.link,
                              {"Sam", "sam@example.test", RandomSecret()});
            record.recording = KeepRecording(folder);
        }
        // Only a note: it does not change the exit code.
        if (pump.TransferStalled()) {
            out << "  note: a backend answer took over a minute; frames went on without it\n";
        }
        // Both figures are read before the loop is reset, which replaces the clock they were
        // counted on.
        record.frames = pump.Frames();
        record.frameSeconds = engine::Time::CurrentTime();
        // The scene's objects go before the services and the statics they use.
        loop.Reset(std::make_unique<engine::RealClock>());
    }
    backend::Services::SetCurrent(nullptr);
    const auto traffic = engine::WebTraffic::Totals();
    record.bytesUp = traffic.bytesUp - trafficBefore.bytesUp;
    record.bytesDown = traffic.bytesDown - trafficBefore.bytesDown;
    record.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    // A run without a single step is a failure too, since AllPassed is false for an empty list.
    int code = record.AllPassed() ? 0 : 1;
    // Written after failed steps as well, because the demo reads the outcomes from it. A record
    // that cannot be written fails the run even if every step passed.
    if (auto error = WriteDeviceRecord(record, folder / kDeviceRecordName)) {
        out << "quillora demo-device: cannot write the record: " << *error << '\n';
        code = 1;
    }
    out.flush();
    engine::Settings::Set(loaded);
    engine::Preferences::Unload();
    engine::Application::SetPersistentDataPath(previousDataPath);
    engine::Debug::SetConsoleEnabled(true);
    engine::Debug::SetLogFile({});
    return code;
}

}  // namespace quillora
