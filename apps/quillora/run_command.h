#pragma once
// `quillora run`: the app as a person uses it, in a window sized like a
// phone (or headless), on the real clock, against the embedded backend or
// one given by address, over a data folder that lasts between runs.
// `quillora open LINK`: hands a link to the app running on a data folder,
// or starts the app with it when none runs.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillora {

struct RunOptions {
    std::string device = "android";  // "ios" or "android"
    std::filesystem::path dataFolder;
    std::filesystem::path galleryFolder;  // empty: the data folder's gallery/
    std::string backendUrl;               // empty: the embedded backend
    std::optional<std::filesystem::path> settingsFile;
    bool headless = false;
    std::string link;  // opened once the app runs
};

// A phone's screen in its own units (points, dp), so that the window is
// phone-sized on a desktop.
struct PhonePanel {
    int width;
    int height;
    float dpi;
};
PhonePanel PanelOf(const std::string& device);

// $XDG_DATA_HOME/quillora, else ~/.local/share/quillora.
std::filesystem::path DefaultDataFolder();

// Reads the options after the command word; on bad input the error text.
std::optional<std::string> ParseRunOptions(const std::vector<std::string>& args,
                                           RunOptions& options);

// Runs until the window closes or the process is asked to stop (SIGINT,
// SIGTERM). 0 on a clean end, 1 when the app could not start.
int RunApp(const RunOptions& options, std::ostream& out);

// `quillora open LINK [--data DIR]`: 0 when the running app took the link,
// 1 when it refused it, 2 for bad options. With no app running, starts one
// through `startApp` with the link (it gets the run options' words).
int OpenLink(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::function<int(const std::vector<std::string>&)>& startApp);

}  // namespace quillora
