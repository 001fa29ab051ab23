// The app. `quillora run` is the app itself, `quillora open` hands it a link,
// `quillora demo` has two phones share a book through a backend started inside
// the process, each phone a `quillora demo-device` process of its own.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/quillora/demo.h"
#include "apps/quillora/demo_device.h"
#include "apps/quillora/run_command.h"
#include "platform/engine/real_clock.h"
#include "platform/engine/virtual_clock.h"

namespace {

// Printed to stdout with exit code 0 when asked for, and to stderr with code 2 when the command is
// missing or unknown or when run or demo get bad options. The demo-device command is accepted by
// main but not listed here.
constexpr const char* kUsage =
    "usage: quillora run [--device ios|android] [--data DIR] [--gallery DIR] [--backend URL]\n"
    "                    [--settings FILE] [--headless] [LINK]\n"
    "       quillora open LINK [--data DIR]\n"
    "       quillora demo [--out DIR] [--fps N] [--settings FILE] [--seed DIR] [--gallery DIR]\n"
    "                     [--real-time] [--log] [--deadline SECONDS]\n"
    "       quillora --help\n"
    "\n"
    "run          the app in a phone-sized window (the mouse is a finger), on its data\n"
    "             folder (default ~/.local/share/quillora) against the backend at URL or one\n"
    "             started in the process; --headless runs it without a window\n"
    "open         hand a link to the app running on the data folder, or start it with it\n"
    "demo         start the backend in this process, then two phones as processes of their\n"
    "             own: the creator walks through the start-up and accounts as a new user and\n"
    "             makes a book from its gallery, the viewer opens its short link and\n"
    "             downloads it; prints the panels shown and hidden and a summary, writes\n"
    "             DIR/report.html\n"
    "--out        the output folder, emptied at each run (default demo-out)\n"
    "--fps        the frame rate (default 60)\n"
    "--settings   a JSON file of build settings over the defaults (no backend addresses)\n"
    "--seed       the demo album's files and record for the backend (default: the build's)\n"
    "--gallery    the creator's photos and videos (default: a copy of the build's sample\n"
    "             gallery)\n"
    "--real-time  frames paced by the real clock instead of the virtual one\n"
    "--log        print the app's log too (it is always in DIR/<phone>/quillora.log)\n"
    "--deadline   stop a phone that runs longer than this and fail (default 600)\n";

// The frame rate reaches only the virtual clock; with realTime it is ignored here. The caller owns
// the clock.
std::unique_ptr<engine::Clock> DemoClock(bool realTime, int framesPerSecond) {
    if (realTime) return std::make_unique<engine::RealClock>();
    return std::make_unique<engine::VirtualClock>(framesPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    // The program name is left out, so args[0] is the command word. With no arguments the list is
    // empty, which is why each test of args[0] checks that first.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "run") {
        quillora::RunOptions options;
        // The parser returns a text only on failure, so a value here means bad options. That exits
        // with 2, apart from the 1 that RunApp returns when the app could not start.
        if (auto error = quillora::ParseRunOptions({args.begin() + 1, args.end()}, options)) {
            std::fprintf(stderr, "quillora: %s\n\n%s", error->c_str(), kUsage);
            return 2;
        }
        return quillora::RunApp(options, std::cout);
    }
    if (!args.empty() && args[0] == "open") {
        // The lambda is called only when no app answers on the data folder. The app then runs
        // inside this very process, and its exit code becomes that of the open command.
        return quillora::OpenLink({args.begin() + 1, args.end()}, std::cout, std::cerr,
                                  [](const std::vector<std::string>& runArgs) {
                                      quillora::RunOptions options;
                                      // These words were put together by OpenLink rather than
                                      // typed, so a failure gives only the code 2, with no text.
                                      if (quillora::ParseRunOptions(runArgs, options)) return 2;
                                      return quillora::RunApp(options, std::cout);
                                  });
    }
    if (!args.empty() && args[0] == "demo-device") {
        quillora::DeviceOptions options;
        // An error here is printed without the usage text, which does not cover this command.
        if (auto error = quillora::ParseDeviceOptions({args.begin() + 1, args.end()}, options)) {
            std::fprintf(stderr, "quillora demo-device: %s\n", error->c_str());
            return 2;
        }
        return quillora::RunDemoDevice(
            options, DemoClock(options.realTime, options.framesPerSecond), std::cout);
    }
    // Whatever is not demo by now ends here, an empty command line included. Below this test args
    // holds at least the word demo, so erasing its first element is valid.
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
    return quillora::RunDemo(options, std::cout);
}
