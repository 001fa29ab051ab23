#include "apps/quillora/demo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "apps/quillora/frame_pump.h"
#include "apps/quillora/panel_journal.h"
#include "apps/quillora/step_runner.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/settings.h"
#include "platform/engine/virtual_clock.h"
#include "quillora/core/firebase_initialize.h"
#include "tests/support/media_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(DemoOptionsTest, ReadsEveryOptionAndRefusesBadInput) {
    DemoOptions options;
    EXPECT_EQ(ParseDemoOptions({"--out", "o", "--fps", "30", "--settings", "a.json", "--seed", "s",
                                "--real-time", "--log"},
                               options),
              std::nullopt);
    EXPECT_EQ(options.outFolder, "o");
    EXPECT_EQ(options.framesPerSecond, 30);
    EXPECT_EQ(options.settingsFile, "a.json");
    EXPECT_EQ(options.seedFolder, "s");
    EXPECT_TRUE(options.realTime);
    EXPECT_TRUE(options.logToConsole);

    const struct {
        Lines args;
        std::string error;
    } bad[] = {
        {{"--out"}, "--out needs a value"},
        {{"--out", ""}, "--out needs a folder"},
        {{"--fps", "0"}, "--fps needs a whole number from 1 to 1000, not \"0\""},
        {{"--fps", "12x"}, "--fps needs a whole number from 1 to 1000, not \"12x\""},
        {{"--fps", "1001"}, "--fps needs a whole number from 1 to 1000, not \"1001\""},
        {{"--frames", "5"}, "unknown option --frames"},
    };
    for (const auto& c : bad) {
        DemoOptions untouched;
        EXPECT_EQ(ParseDemoOptions(c.args, untouched), c.error) << c.args[0];
    }
}

class DemoRunTest : public ::testing::Test {
  protected:
    DemoRunTest() { FirebaseInitialize::ResetForTesting(); }
    ~DemoRunTest() override { FirebaseInitialize::ResetForTesting(); }

    int Run(DemoOptions options) {
        options.outFolder = out;
        return RunDemo(options, std::make_unique<engine::VirtualClock>(options.framesPerSecond),
                       printed);
    }
    Lines PrintedLines() const {
        Lines lines;
        std::istringstream in(printed.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // "shown Menu", "hidden Splash", ... in the order printed.
    Lines PanelSequence() const {
        static const std::regex kPanelLine(R"(^ +\d+\.\d\d s  (shown|hidden) +(\w+)$)");
        Lines sequence;
        for (const auto& line : PrintedLines()) {
            std::smatch match;
            if (std::regex_match(line, match, kPanelLine)) {
                sequence.push_back(match[1].str() + " " + match[2].str());
            }
        }
        return sequence;
    }
    bool Printed(const std::string& text) const {
        return printed.str().find(text) != std::string::npos;
    }

    testing_support::TestScene scene;
    testing_support::TempDir dir;
    fs::path out = dir.Path() / "out";
    std::ostringstream printed;
};

TEST_F(DemoRunTest, WalksThroughTheStartUpAgainstTheEmbeddedBackend) {
    // What an earlier run left goes; the folder is the demo's own.
    fs::create_directories(out / "device" / "albums" / "demo_album2");
    std::ofstream(out / ".quillora-demo") << "x";
    std::ofstream(out / "stale.txt") << "x";

    // 30 frames a second: the AR steps draw the camera picture at every frame.
    DemoOptions options;
    options.framesPerSecond = 30;
    ASSERT_EQ(Run(options), 0) << printed.str();

    EXPECT_EQ(PanelSequence(), (Lines{
                                   // First start: menu and tutorial over the splash; the
                                   // signed-out navigator opens create-account under the
                                   // tutorial; the splash goes once the album is unpacked.
                                   "shown Splash",
                                   "shown Menu",
                                   "shown Tutorial",
                                   "shown CreateAccount",
                                   "hidden Splash",
                                   // The demo button: the demo book's record is
                                   // read and the book opened in AR, where the
                                   // waiting create-account panel makes way; it
                                   // is back once the book is closed.
                                   "hidden Tutorial",
                                   "shown LoadDeeplink",
                                   "hidden LoadDeeplink",
                                   "shown ARView",
                                   "hidden CreateAccount",
                                   "hidden ARView",
                                   "shown CreateAccount",
                                   // The sign-in report of the new account.
                                   "shown Menu",
                                   "hidden Splash",
                                   "hidden CreateAccount",
                                   "shown MyAccount",
                                   // Log out: the sign-out report, then the panel.
                                   "shown Menu",
                                   "hidden Splash",
                                   "shown LogOut",
                                   "shown CreateAccount",
                                   // Facebook: the development login page, backed out of.
                                   "shown DevLogin",
                                   "hidden DevLogin",
                                   // Sign in with e-mail: create-account stays under
                                   // the login panel.
                                   "hidden LogOut",
                                   "hidden MyAccount",
                                   "shown Login",
                                   "shown Menu",
                                   "hidden Splash",
                                   "hidden CreateAccount",
                                   "hidden Login",
                                   // Second start, signed in.
                                   "shown Splash",
                                   "shown Menu",
                                   "hidden Splash",
                                   // The shared link starts the app again and opens
                                   // the download screen over the menu.
                                   "shown Splash",
                                   "hidden Splash",
                                   "shown Menu",
                                   "shown LoadDeeplink",
                                   // The book in AR, then the preview of its recording.
                                   "hidden LoadDeeplink",
                                   "shown ARView",
                                   "shown SaveShare",
                               }))
        << printed.str();
    EXPECT_TRUE(Printed("Demo album: seeded albums/demo_album2 with 13 files"));
    EXPECT_TRUE(Printed("splash gone 1.00 s later"));
    EXPECT_TRUE(Printed("the demo album demo_album2 is opened"));
    EXPECT_TRUE(
        Printed("its record: \"Our Summer\", 12 pages with download addresses, supported: yes"));
    EXPECT_TRUE(Printed("the book stands on the table"));
    EXPECT_TRUE(Printed("my account: \"Rosa\", \"rosa@example.test\", \"Quilloras: 1\""))
        << "the demo book closed in AR joined the list";
    EXPECT_TRUE(Printed("type 20 characters into CreateAccount/Password"));
    EXPECT_TRUE(Printed("my account: the name is now \"Rosa Ortiz\""));
    EXPECT_TRUE(Printed("a wrong password: the login panel marks it and stays"));
    EXPECT_TRUE(Printed("signed in as Rosa Ortiz <rosa@example.test>"));
    EXPECT_TRUE(Printed(
        "the development login page offers this device's own identity; the user backs out"));
    // The viewer's link: every file fetched, each step of the bar printed.
    EXPECT_TRUE(Printed("a tap on the link: the platform hands it to the app"));
    std::string progress;
    for (const auto& line : PrintedLines()) {
        if (line.starts_with("  progress ")) progress += line.substr(11) + " ";
    }
    EXPECT_EQ(progress,
              "0/14 1/14 2/14 3/14 4/14 5/14 6/14 7/14 8/14 9/14 10/14 11/14 12/14 13/14 ");
    EXPECT_TRUE(Printed("albums/demo_album2 holds 13 files; the record kept beside them: yes"));
    EXPECT_TRUE(fs::is_regular_file(out / "device" / "albums" / "demo_album2" / "3.mp4"));
    // The viewer's AR: the table found, the book placed and opened at its
    // video page, the video played, five seconds recorded, previewed, shared.
    for (const char* line :
         {"a plane found after", "tap the table at", "the book lies open at page 3",
          "tap the play button of page 3 at", "page 3 plays its video", "recorded 5.",
          "the preview plays recording-", "shared: recording-", "recording: recording.mp4\n"}) {
        EXPECT_TRUE(Printed(line)) << line;
    }
    EXPECT_TRUE(Printed("steps: 17 of 17 passed"));
    const auto probe = testing_support::ProbeMedia(out / "recording.mp4");
    ASSERT_FALSE(probe.is_null()) << "ffprobe cannot read recording.mp4";
    const auto video = testing_support::StreamsOf(probe, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].value("codec_name", ""), "h264");
    EXPECT_EQ(video[0].value("width", 0), 1000);
    EXPECT_EQ(video[0].value("height", 0), 800);
    EXPECT_NEAR(testing_support::ProbeNumber(video[0]["duration"]), 5.0, 0.5);
    EXPECT_EQ(testing_support::StreamsOf(probe, "audio").size(), 1u);
    EXPECT_TRUE(Printed("    video: h264, 1000x800, 30 fps, ")) << "the report's ffprobe summary";

    // A screenshot at each change of the shown panels, and of each form before it is sent.
    Lines shots;
    for (const auto& line : PrintedLines()) {
        if (line.starts_with("  shot ")) shots.push_back(line.substr(7));
    }
    ASSERT_EQ(shots.size(), 37u);
    EXPECT_EQ(shots.front(), "shots/01-splash.png");
    EXPECT_EQ(shots[6], "shots/07-a-r-view.png");
    EXPECT_EQ(shots[10], "shots/11-create-account-terms.png");
    EXPECT_EQ(shots[13], "shots/14-my-account-save.png");
    EXPECT_EQ(shots[15], "shots/16-dev-login.png");
    EXPECT_EQ(shots[18], "shots/19-login-sign-in.png");
    EXPECT_EQ(shots[26], "shots/27-load-deeplink-progress.png");
    EXPECT_EQ(shots[27], "shots/28-load-deeplink-ready.png");
    const Lines ar(shots.begin() + 29, shots.begin() + 35);
    EXPECT_EQ(ar, (Lines{"shots/30-a-r-view-searching.png", "shots/31-a-r-view-placed.png",
                         "shots/32-a-r-view-turning.png", "shots/33-a-r-view-video-page.png",
                         "shots/34-a-r-view-video.png", "shots/35-a-r-view-recording.png"}));
    EXPECT_EQ(shots.back(), "shots/37-save-share-preview.png");
    // The AR screen is landscape while it is in use: from its showing (07, 29)
    // to its close (09) or the preview (36).
    auto landscape = [](std::size_t i) { return i == 6 || i == 7 || (i >= 28 && i <= 34); };
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const std::string& shot = shots[i];
        EXPECT_TRUE(Printed("    " + shot + "\n")) << "listed in the summary";
        std::ifstream in(out / shot, std::ios::binary);
        std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
        engine::PixelImage image;
        std::string error;
        ASSERT_TRUE(engine::DecodeImage(png, image, error)) << shot << ": " << error;
        EXPECT_EQ(image.width, landscape(i) ? 1920 : 1080) << shot;
        EXPECT_EQ(image.height, landscape(i) ? 1080 : 1920) << shot;
    }

    EXPECT_FALSE(fs::exists(out / "stale.txt"));
    EXPECT_TRUE(fs::is_regular_file(out / "device" / "albums" / "demo_album2" / "12.jpg"))
        << "the demo album is unpacked although an earlier run had made its folder";
    auto text = [](const fs::path& file) {
        std::ifstream in(file);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    };
    const std::string apiKey = text(out / "backend" / "api-key");
    ASSERT_FALSE(apiKey.empty());
    for (const char* log : {"quillora.log", "backend.log", "report.txt"}) {
        EXPECT_EQ(text(out / log).find(apiKey), std::string::npos) << log;
    }
    EXPECT_EQ(text(out / "report.txt"), printed.str());
    EXPECT_EQ(engine::Settings::Current().backend.baseUrl, "") << "the loaded settings are back";
}

TEST_F(DemoRunTest, RefusesWhatWouldLeaveTheRunHalfDone) {
    const struct {
        const char* name;
        std::string settings;  // "" for none
        bool foreignFolder;
        std::string error;
    } cases[] = {
        {"a folder of something else", "", true,
         "holds files of something else; give the demo an empty or new folder"},
        {"another backend", R"({"backend": {"databaseUrl": "http://elsewhere"}})", false,
         "the demo runs its own backend: leave the backend addresses out of the settings"},
        {"a bad settings file", R"({"versoin": "2.5"})", false, "unknown setting \"versoin\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printed.str("");
        fs::remove_all(out);
        DemoOptions options;
        if (c.foreignFolder) {
            fs::create_directories(out);
            std::ofstream(out / "thesis.txt") << "keep me";
        }
        if (!c.settings.empty()) {
            options.settingsFile = dir.Path() / "settings.json";
            std::ofstream(*options.settingsFile) << c.settings;
        }
        EXPECT_EQ(Run(options), 1);
        EXPECT_TRUE(Printed(c.error)) << printed.str();
        EXPECT_FALSE(Printed("Backend:")) << "nothing started";
        if (c.foreignFolder) {
            EXPECT_TRUE(fs::exists(out / "thesis.txt"));
        }
    }
}

TEST(StepRunnerTest, AFailedStepSaysWhyAndTheStepsAfterItAreSkipped) {
    testing_support::TestScene scene;
    std::ostringstream printed;
    FramePump pump;
    PanelJournal journal(printed);
    StepRunner steps(pump, journal, printed, 60);
    bool reached = false;

    steps.Step("Waits in vain", [&] {
        steps.WaitFor(
            "the moon", [] { return false; }, 0.1f);
        reached = true;
    });
    steps.Step("Taps a missing button", [&] { steps.Tap("Menu/Nothing"); });

    EXPECT_FALSE(reached);
    EXPECT_FALSE(steps.AllPassed());
    EXPECT_EQ(pump.Frames(), 6);
    ASSERT_EQ(steps.Results().size(), 2u);
    EXPECT_EQ(steps.Results()[0].failure, "the moon: still not so after 6 frames (0 s)");
    EXPECT_EQ(steps.Results()[1].outcome, StepRunner::Result::Outcome::Skipped);
    EXPECT_NE(printed.str().find("FAILED: the moon"), std::string::npos);
    EXPECT_EQ(printed.str().find("Taps a missing button"), std::string::npos);
}

}  // namespace
}  // namespace quillora
