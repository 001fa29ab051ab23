// The app. `quillora demo` runs the main job headless.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "apps/quillora/demo.h"
#include "platform/engine/real_clock.h"

namespace {

constexpr const char* kUsage =
    "usage: quillora demo [--frames N] [--fps N] [--settings FILE]\n"
    "       quillora --help\n"
    "\n"
    "demo        start an empty scene headless on the real clock and run a few frames\n"
    "--frames    how many frames (default 60)\n"
    "--fps       the target frame rate that paces them (default 60)\n"
    "--settings  a JSON file of build settings over the defaults\n";

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.empty() || args[0] != "demo") {
        std::fputs(kUsage, stderr);
        return 2;
    }
    quillora::DemoOptions options;
    args.erase(args.begin());
    if (auto error = quillora::ParseDemoOptions(args, options)) {
        std::fprintf(stderr, "quillora: %s\n\n%s", error->c_str(), kUsage);
        return 2;
    }
    return quillora::RunDemo(options, std::make_unique<engine::RealClock>());
}
