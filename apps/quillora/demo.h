#pragma once
// `quillora demo`: for now a headless start of an empty scene, paced to the
// target frame rate, for a fixed number of frames. The start-up flow (main
// view, embedded service, the two devices) grows from here.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/clock.h"

namespace quillora {

struct DemoOptions {
    int frames = 60;
    int framesPerSecond = 60;
    std::optional<std::filesystem::path> settingsFile;  // else the documented defaults
};

// Reads the options after the command word; on bad input the error text.
std::optional<std::string> ParseDemoOptions(const std::vector<std::string>& args,
                                            DemoOptions& options);

// Runs on `clock` (the app passes the real one) and returns the exit code.
// Leaves the engine reset, with the loaded settings still in force.
int RunDemo(const DemoOptions& options, std::unique_ptr<engine::Clock> clock);

}  // namespace quillora
