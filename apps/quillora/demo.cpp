/*
 * Runs the whole demo against a backend started for it: seeds the sample album, runs the creator's
 * phone as a child process, photographs the published link's web page, then runs the viewer's
 * phone on that link. ParseDemoOptions fills the options and RunDemo does the rest in that order,
 * since the viewer needs the link from the creator's record. Both phones share one set of device
 * options, changed between the runs, and get the service's key through their environment. Failures
 * gather as problems in one report, which is written out even when the service or a phone fails.
 */
#include "apps/quillora/demo.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>

#include "apps/quillora/child_process.h"
#include "apps/quillora/demo_album_seed.h"
#include "apps/quillora/demo_device.h"
#include "apps/quillora/demo_report.h"
#include "apps/quillora/device_record.h"
#include "apps/quillora/embedded_backend.h"
#include "apps/quillora/link_page_shot.h"
#include "apps/quillora/media_summary.h"
#include "apps/quillora/transcript.h"
#include "apps/quillora/upload_gate.h"
#include "platform/backend/rest/endpoints.h"
#include "platform/engine/settings.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Outcome = StepRunner::Result::Outcome;

// Marks a folder as the demo's own, so a new run may empty it.
constexpr const char* kMarker = ".quillora-demo";
constexpr int kMaxDeadlineSeconds = 24 * 3600;
// Kept as a bare name in the report, because report.html is written to the same folder as the
// picture.
constexpr const char* kLinkPageShot = "link-page.png";

// The demo starts its own service; a settings file that names another one
// would leave half the app talking elsewhere.
std::optional<std::string> RefuseBackendAddresses(const engine::BackendSettings& backend) {
    // An address is looked at only when it is listed here, so one added to the settings has to be
    // added to this list too.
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
        // An empty folder needs no marker. One with files and no marker is refused before anything
        // is removed.
        if (!fs::is_empty(folder, ec) && !fs::exists(folder / kMarker, ec)) {
            return folder.string() +
                   " holds files of something else; give the demo an empty or new folder";
        }
        for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry, ec);
        if (ec) return "cannot empty " + folder.string() + ": " + ec.message();
    }
    fs::create_directories(folder / "backend", ec);
    if (ec) return "cannot make " + folder.string() + ": " + ec.message();
    // Emptying took the earlier marker away too, so it is written anew; without it the next run
    // would refuse this folder, which already holds backend/.
    std::ofstream(folder / kMarker) << "made by quillora demo\n";
    return std::nullopt;
}

// Runs one phone to its end and reads what it did; nothing when it left no
// record (the reason is among the run's problems).
std::optional<DeviceRecord> RunPhone(const DemoOptions& options, DeviceOptions phone,
                                     const std::vector<std::string>& environment, std::ostream& out,
                                     DemoReport& report) {
    const std::string role = RoleName(phone.role);
    out << fmt::format("\n== The {}'s phone ({}/) ==\n", role, role);
    out.flush();
    std::vector<std::string> argv = {options.program.string(), "demo-device"};
    for (auto& arg : DeviceArguments(phone)) argv.push_back(std::move(arg));
    // Returns only when the child has ended or outlived the deadline. Each line is flushed as it
    // comes, so the console follows the walk while it runs.
    const ChildOutcome ended =
        RunChildProcess(argv, environment, options.deadline, [&out](const std::string& line) {
            out << line << '\n';
            out.flush();
        });
    // Exit code 1 is a failed step, which the record tells; anything else is the run's.
    if (ended.kind != ChildOutcome::Kind::Exited || ended.exitCode > 1) {
        report.problems.push_back(fmt::format("The {}'s phone {}.", role, ended.text));
        out << "quillora demo: the " << role << "'s phone " << ended.text << '\n';
    }
    std::string error;
    // Read whatever way the child ended, so that the steps a crashed or timed-out phone had
    // recorded still reach the report.
    auto record = ReadDeviceRecord(phone.folder / kDeviceRecordName, error);
    if (!record) {
        report.problems.push_back(fmt::format("The {}'s phone left no record: {}", role, error));
        out << "quillora demo: the " << role << "'s phone left no record: " << error << '\n';
    }
    // Exit code 1 gets past the first test above because the record should hold the failed step.
    // When the record shows none, the two disagree and that is a problem of its own.
    if (!ended.Succeeded() && record && record->AllPassed()) {
        report.problems.push_back(
            fmt::format("The {}'s phone {} although its steps passed.", role, ended.text));
    }
    return record;
}

void ShootLinkPageInto(const fs::path& folder, const std::string& baseUrl, std::ostream& out,
                       DemoReport& report) {
    const auto address = LinkPageAddress(report.link, baseUrl);
    // Preset for an address that LinkPageAddress refuses; otherwise ShootLinkPage's result
    // replaces it, and an empty one means the picture was made. So `address` has a value wherever
    // `error` is empty.
    std::optional<std::string> error = "the link is not one of this service";
    if (address) error = ShootLinkPage(*address, folder / kLinkPageShot);
    if (error) {
        // A note and not a problem: a page that cannot be photographed does not fail the run.
        report.linkPageNote = *error;
        out << "\nThe link's web page: no picture (" << *error << ")\n";
    } else {
        report.linkPageShot = kLinkPageShot;
        out << "\nThe link's web page, as a browser shows it: " << kLinkPageShot << " (" << *address
            << ")\n";
    }
}

void PrintSummary(std::ostream& out, const DemoReport& report, const fs::path& folder) {
    out << "\nSummary\n";
    for (const auto& device : report.devices) {
        out << fmt::format("  {}: steps: {} of {} passed\n", device.role, device.Passed(),
                           device.steps.size());
        for (const auto& step : device.steps) {
            if (step.result.outcome == Outcome::Failed) {
                out << fmt::format("    failed: {}: {}\n", step.result.title, step.result.failure);
            } else if (step.result.outcome == Outcome::Skipped) {
                out << fmt::format("    skipped: {}\n", step.result.title);
            }
        }
        std::size_t shots = 0;
        for (const auto& step : device.steps) shots += step.shots.size();
        out << fmt::format(
            "    frames: {} ({:.2f} s of frame time), real time {:.2f} s, screenshots: {}\n",
            device.frames, device.frameSeconds, device.realSeconds, shots);
        out << fmt::format("    bytes up {}, down {}\n", device.bytesUp, device.bytesDown);
        if (!device.recording.empty()) {
            out << "    recording: " << device.role << "/" << device.recording << '\n';
            std::string error;
            const auto media = SummariseMedia(folder / device.role / device.recording, error);
            // When the recording cannot be read, the error text stands in as the single line of
            // the list.
            for (const auto& stream : media ? media->streams : std::vector{error}) {
                out << "      " << stream << '\n';
            }
        }
    }
    for (const auto& problem : report.problems) out << "  problem: " << problem << '\n';
    out << fmt::format("  real time: {:.2f} s\n", report.realSeconds);
    out << fmt::format("  output: {} (report.html)\n", folder.string());
    out << (report.passed ? "  every step passed\n" : "  the run failed\n");
    out.flush();
}

}  // namespace

// The path is compiled in through a macro; RunDemo takes it when no seed folder is given.
fs::path DefaultSeedFolder() {
    return QUILLORA_SEED_DIR;
}

// Returns the error text, or nothing when all arguments were understood. Options not named keep
// the values they came with, a repeated one takes its last value, and those read before an error
// stay set.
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
        // The options that take a value. The last branches below take whatever is left to be
        // --fps, so a new option needs both an entry here and a branch of its own, or its value
        // would be read as a frame rate.
        if (arg != "--out" && arg != "--fps" && arg != "--settings" && arg != "--seed" &&
            arg != "--gallery" && arg != "--deadline") {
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
        } else if (arg == "--gallery") {
            if (value.empty()) return "--gallery needs a folder";
            options.galleryFolder = value;
        } else if (arg == "--deadline") {
            int seconds = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            // The whole text has to be a number in range: "90" passes, "90s" stops at the s and is
            // refused, no digits or a number too large for an int give an error, and 0 and 86401
            // fall outside 1 to 86400.
            if (error != std::errc() || end != value.data() + value.size() || seconds < 1 ||
                seconds > kMaxDeadlineSeconds) {
                return fmt::format("--deadline needs whole seconds from 1 to {}, not \"{}\"",
                                   kMaxDeadlineSeconds, value);
            }
            options.deadline = std::chrono::seconds(seconds);
        } else if (auto fps = ParseFramesPerSecond(value)) {
            options.framesPerSecond = *fps;
        } else {
            return fmt::format("--fps needs a whole number from 1 to {}, not \"{}\"",
                               kMaxFramesPerSecond, value);
        }
    }
    return std::nullopt;
}

int RunDemo(const DemoOptions& options, std::ostream& console) {
    Transcript transcript(console);
    std::ostream out(&transcript);
    const auto realStart = std::chrono::steady_clock::now();
    // Prints the reason and gives the exit code. Before the report exists its result is returned
    // at once; inside the block below only the printing is wanted, so that the reports still get
    // written.
    auto stop = [&](const std::string& error) {
        out << "quillora demo: " << error << '\n';
        return 1;
    };
    if (options.settingsFile) {
        if (auto error = engine::Settings::Load(*options.settingsFile)) return stop(*error);
    }
    const engine::Settings loaded = engine::Settings::Current();
    if (auto error = RefuseBackendAddresses(loaded.backend)) return stop(*error);
    std::error_code ec;
    // Checked, like the settings, before PrepareOutFolder empties the folder, so a mistyped path
    // does not cost the output of an earlier run.
    if (!options.galleryFolder.empty() && !fs::is_directory(options.galleryFolder, ec)) {
        return stop("--gallery: " + options.galleryFolder.string() + " is not a folder");
    }
    const fs::path folder = fs::absolute(options.outFolder);
    if (auto error = PrepareOutFolder(folder)) return stop(*error);

    DemoReport report;
    {
        // Lives as long as this block: the seeding, both phones and the link's page need it, and
        // it is gone before the summary is written.
        EmbeddedBackend service(folder / "backend", folder / "backend.log");
        if (auto error = service.Start()) {
            report.problems.push_back(*error);
            stop(*error);
        } else {
            out << "Backend: " << service.BaseUrl() << " (data in backend/)\n";
            const fs::path seedFolder =
                options.seedFolder.empty() ? DefaultSeedFolder() : options.seedFolder;
            const SeedOutcome seed = SeedDemoAlbum(
                seedFolder, backend::Endpoints::FromSettings(service.PointedAtThis(loaded)));
            out << "Demo album: "
                << (seed.kind == SeedOutcome::Kind::Seeded ? "seeded " : "not seeded, ")
                << seed.text << '\n';
            // Only Failed stops the run here. An album that was not seeded for another reason lets
            // it go on, with demoAlbumOnBackend false below.
            if (seed.kind == SeedOutcome::Kind::Failed) {
                report.problems.push_back("The demo album could not be put on the backend.");
                stop("the demo album could not be put on the backend");
            } else {
                std::vector<std::string> environment;
                for (auto& entry : CurrentEnvironment()) {
                    // An entry inherited for this key is dropped, so the child finds one value and
                    // not two. The "=" in the prefix keeps variables whose longer names merely
                    // begin the same.
                    if (!entry.starts_with(std::string(kDemoApiKeyVariable) + "=")) {
                        environment.push_back(std::move(entry));
                    }
                }
                environment.push_back(std::string(kDemoApiKeyVariable) + "=" + service.ApiKey());
                DeviceOptions phone;
                phone.backendUrl = service.BaseUrl();
                phone.framesPerSecond = options.framesPerSecond;
                phone.settingsFile = options.settingsFile;
                phone.realTime = options.realTime;
                phone.logToConsole = options.logToConsole;
                phone.demoAlbumOnBackend = seed.kind == SeedOutcome::Kind::Seeded;

                phone.role = DeviceRole::Creator;
                // Set before the gate below, which builds the path of its release file from it.
                phone.folder = folder / "creator";
                if (!options.galleryFolder.empty()) {
                    phone.gallery = fs::absolute(options.galleryFolder);
                }
                // The creator's storage refuses uploads until its walk releases them.
                const UploadGate gate(service.BaseUrl(), phone.folder / kUploadsReleasedName);
                phone.storageUrl = gate.BaseUrl();
                auto creator = RunPhone(options, phone, environment, out, report);
                // The options are used again for the viewer, which gets neither the gallery nor
                // the gate's address.
                phone.gallery.clear();
                phone.storageUrl.clear();
                if (creator) {
                    report.link = creator->link;
                    report.devices.push_back(*creator);
                }
                // Also reached when the creator left no record, since the link then stays empty.
                if (report.link.empty()) {
                    report.problems.push_back(
                        "No short link came from the creator: the viewer had nothing to open.");
                    out << "\nNo short link came from the creator: the viewer has nothing to "
                           "open\n";
                } else {
                    ShootLinkPageInto(folder, service.BaseUrl(), out, report);
                    phone.role = DeviceRole::Viewer;
                    phone.folder = folder / "viewer";
                    phone.link = report.link;
                    if (auto viewer = RunPhone(options, phone, environment, out, report)) {
                        report.devices.push_back(*viewer);
                    }
                }
            }
        }
    }
    // The count comes before the two indexed reads, which need both records to be there: creator
    // first, viewer second.
    report.passed = report.problems.empty() && report.devices.size() == 2 &&
                    report.devices[0].AllPassed() && report.devices[1].AllPassed();
    report.realSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();
    // Printed first, as report.txt is written from the transcript and so holds the summary too.
    PrintSummary(out, report, folder);
    std::ofstream(folder / "report.txt") << transcript.Text();
    std::ofstream(folder / "report.html") << ReportHtml(report);
    engine::Settings::Set(loaded);
    return report.passed ? 0 : 1;
}

}  // namespace quillora
