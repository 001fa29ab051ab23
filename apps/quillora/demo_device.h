#pragma once
// One phone of `quillora demo`, run as a process of its own by the demo
// (`quillora demo-device ...`, never by a person): the app headless on its own
// data folder against the backend the demo started, acting as its user.
// The creator, an Android phone with a gallery, walks through the start-up and
// accounts and makes a book; the viewer opens the creator's short link and
// downloads the book.
//
// Its folder holds device/ (the app's data), shots/, quillora.log and
// record.json (device_record.h), which the demo reads once it has ended; the
// creator's also gallery/, a copy of the build's sample gallery, unless it was
// given one.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/clock.h"

namespace quillora {

enum class DeviceRole { Creator, Viewer };

struct DeviceOptions {
    DeviceRole role = DeviceRole::Creator;
    std::filesystem::path folder;
    std::string backendUrl;
    // For the creator: the storage in front of the backend, which refuses
    // uploads until the phone's folder holds kUploadsReleasedName; empty: the backend's.
    std::string storageUrl;
    std::string link;  // for the viewer: what the creator shared
    // For the creator: its gallery, used in place; empty for a copy of the sample one.
    std::filesystem::path gallery;
    int framesPerSecond = 60;
    std::optional<std::filesystem::path> settingsFile;
    bool realTime = false;
    bool logToConsole = false;
    bool demoAlbumOnBackend = false;
};

// The backend's api key comes in the environment, where other users cannot
// read it, rather than on the command line.
inline constexpr const char* kDemoApiKeyVariable = "QUILLORA_DEMO_API_KEY";
inline constexpr const char* kDeviceRecordName = "record.json";
// Made in the creator's folder when its walk releases the refused uploads.
inline constexpr const char* kUploadsReleasedName = "uploads-released";

const char* RoleName(DeviceRole role);

inline constexpr int kMaxFramesPerSecond = 1000;
// A whole number from 1 to kMaxFramesPerSecond.
std::optional<int> ParseFramesPerSecond(const std::string& text);

// The arguments after the command word, as RunDemo passes them.
std::vector<std::string> DeviceArguments(const DeviceOptions& options);
// On bad input the error text.
std::optional<std::string> ParseDeviceOptions(const std::vector<std::string>& args,
                                              DeviceOptions& options);

// Prints to `out`; returns 0 when every step passed, 1 otherwise.
int RunDemoDevice(const DeviceOptions& options, std::unique_ptr<engine::Clock> clock,
                  std::ostream& out);

}  // namespace quillora
