#pragma once
// `quillora demo`: the start-up flow run headless against the backend
// service started inside this process, acting as a user would, then a
// viewer opening the demo album's shared link and downloading it, printing
// the panels shown and hidden as it goes and a short summary at the end.
//
// The output folder holds, fresh per run: device/ (the app's data folder),
// backend/ (the service's data), gallery/ (the phone's photos and videos: a
// copy of the build's sample gallery unless one is given), quillora.log,
// backend.log and report.txt (what was printed).
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/clock.h"

namespace quillora {

struct DemoOptions {
    std::filesystem::path outFolder = "demo-out";
    int framesPerSecond = 60;
    std::optional<std::filesystem::path> settingsFile;  // else the documented defaults
    // Where the demo album's files and record text for the backend are; the
    // build's seed folder unless given.
    std::filesystem::path seedFolder;
    // The phone's gallery, used in place; empty: a copy of the build's sample gallery.
    std::filesystem::path galleryFolder;
    bool realTime = false;      // the real clock paced to the frame rate, else the virtual one
    bool logToConsole = false;  // the app's log too, not only in quillora.log
};

// The build's seed folder of the demo album.
std::filesystem::path DefaultSeedFolder();
// The build's sample gallery.
std::filesystem::path DefaultGalleryFolder();

// Reads the options after the command word; on bad input the error text.
std::optional<std::string> ParseDemoOptions(const std::vector<std::string>& args,
                                            DemoOptions& options);

// Runs on `clock` and prints to `out`; returns the exit code: 0 when every
// step passed, 1 otherwise. Leaves the engine reset with the loaded settings
// in force.
int RunDemo(const DemoOptions& options, std::unique_ptr<engine::Clock> clock, std::ostream& out);

}  // namespace quillora
