#pragma once
// `quillora demo`: two phones share a book through one backend. The demo
// starts the backend service inside this process and seeds it with the demo
// album, then runs each phone as a process of its own (demo_device.h): the
// creator walks through the start-up and accounts and shares a book, the
// viewer opens the creator's short link and downloads it. It runs no app
// itself; it prints what the phones print and a summary at the end.
//
// The output folder holds, fresh per run: backend/ (the service's data),
// backend.log, creator/ and viewer/ (each phone's data, screenshots, log and
// record), link-page.png (the shared link's web page in a browser),
// report.txt (what was printed) and report.html.
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillora {

struct DemoOptions {
    std::filesystem::path outFolder = "demo-out";
    int framesPerSecond = 60;
    std::optional<std::filesystem::path> settingsFile;  // else the documented defaults
    // Where the demo album's files and record text for the backend are; the
    // build's seed folder unless given.
    std::filesystem::path seedFolder;
    // The creator's gallery, used in place; empty: a copy of the build's sample gallery.
    std::filesystem::path galleryFolder;
    bool realTime = false;      // the real clock paced to the frame rate, else the virtual one
    bool logToConsole = false;  // the app's log too, not only in each phone's quillora.log
    // A phone that runs longer is stopped and fails the run.
    std::chrono::seconds deadline{600};
    // The executable the phones run; this one unless given.
    std::filesystem::path program = "/proc/self/exe";
};

// The build's seed folder of the demo album.
std::filesystem::path DefaultSeedFolder();

// Reads the options after the command word; on bad input the error text.
std::optional<std::string> ParseDemoOptions(const std::vector<std::string>& args,
                                            DemoOptions& options);

// Prints to `out`; returns the exit code: 0 when both phones ran and every
// step passed, 1 otherwise. Leaves the loaded settings in force.
int RunDemo(const DemoOptions& options, std::ostream& out);

}  // namespace quillora
