#pragma once
// What a device of the demo did, as it hands it to the run that started it:
// each step (title, outcome, the lines it printed, its screenshots), the
// figures of the run, and the creator's short link. A JSON file in the
// device's folder; paths in it are relative to that folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/quillora/step_runner.h"

namespace quillora {

struct DeviceStep {
    StepRunner::Result result;
    std::vector<std::string> lines;  // printed during the step
    std::vector<std::string> shots;  // screenshots taken during it
};

struct DeviceRecord {
    std::string role;
    std::vector<DeviceStep> steps;
    int frames = 0;
    double frameSeconds = 0.0;
    double realSeconds = 0.0;
    std::uint64_t bytesUp = 0;
    std::uint64_t bytesDown = 0;
    std::string link;       // what the creator shared
    std::string recording;  // the viewer's video, when it made one

    int Passed() const;
    bool AllPassed() const { return !steps.empty() && Passed() == static_cast<int>(steps.size()); }
};

// The error text on failure.
std::optional<std::string> WriteDeviceRecord(const DeviceRecord& record,
                                             const std::filesystem::path& file);
// Refuses a file that is not a record, or one whose paths leave the folder.
std::optional<DeviceRecord> ReadDeviceRecord(const std::filesystem::path& file, std::string& error);

const char* OutcomeName(StepRunner::Result::Outcome outcome);

}  // namespace quillora
