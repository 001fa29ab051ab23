#include "apps/quillora/demo.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(DemoOptionsTest, ReadsEveryOptionAndRefusesBadInput) {
    DemoOptions options;
    EXPECT_EQ(ParseDemoOptions({"--out", "o", "--fps", "30", "--settings", "a.json", "--seed", "s",
                                "--gallery", "g", "--real-time", "--log"},
                               options),
              std::nullopt);
    EXPECT_EQ(options.outFolder, "o");
    EXPECT_EQ(options.framesPerSecond, 30);
    EXPECT_EQ(options.settingsFile, "a.json");
    EXPECT_EQ(options.seedFolder, "s");
    EXPECT_EQ(options.galleryFolder, "g");
    EXPECT_TRUE(options.realTime);
    EXPECT_TRUE(options.logToConsole);

    const struct {
        Lines args;
        std::string error;
    } bad[] = {
        {{"--out"}, "--out needs a value"},
        {{"--out", ""}, "--out needs a folder"},
        {{"--gallery", ""}, "--gallery needs a folder"},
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
    // The steps printed on lines that start with `prefix`, in order: "0/13 1/13 ".
    std::string Steps(const std::string& prefix) const {
        std::string steps;
        for (const auto& line : PrintedLines()) {
            if (line.starts_with(prefix)) steps += line.substr(prefix.size()) + " ";
        }
        return steps;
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

    ASSERT_EQ(Run({}), 0) << printed.str();

    EXPECT_EQ(PanelSequence(), (Lines{
                                   // First start: menu and tutorial over the splash; the
                                   // signed-out navigator opens create-account under the
                                   // tutorial; the splash goes once the album is unpacked.
                                   "shown Splash",
                                   "shown Menu",
                                   "shown Tutorial",
                                   "shown CreateAccount",
                                   "hidden Splash",
                                   // The demo button.
                                   "hidden Tutorial",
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
                                   // A book made: the three creation screens, the
                                   // cover photo's picker, the page files and the
                                   // upload; back to the menu, they all go.
                                   "shown SelectMemory",
                                   "shown PageReview",
                                   "shown CoverDesign",
                                   "shown SelectPhoto",
                                   "hidden SelectPhoto",
                                   "shown Preview",
                                   "shown Complete",
                                   "hidden Complete",
                                   "hidden Preview",
                                   "hidden SelectMemory",
                                   "hidden PageReview",
                                   "hidden CoverDesign",
                                   // Its tile in the library shares it again.
                                   "shown Library",
                                   "shown ShareAlbum",
                                   "hidden ShareAlbum",
                                   "hidden Library",
                                   // Its short link starts the app again and opens
                                   // the download screen over the menu.
                                   "shown Splash",
                                   "hidden Splash",
                                   "shown Menu",
                                   "shown LoadDeeplink",
                               }))
        << printed.str();
    EXPECT_TRUE(Printed("Demo album: seeded albums/demo_album2 with 13 files"));
    EXPECT_TRUE(Printed("splash gone 1.00 s later"));
    EXPECT_TRUE(Printed("the demo album demo_album2 is opened"));
    EXPECT_TRUE(
        Printed("its record: \"Our Summer\", 12 pages with download addresses, supported: yes"));
    EXPECT_TRUE(Printed("my account: \"Rosa\", \"rosa@example.test\", \"Quilloras: 0\""));
    EXPECT_TRUE(Printed("type 20 characters into CreateAccount/Password"));
    EXPECT_TRUE(Printed("my account: the name is now \"Rosa Ortiz\""));
    EXPECT_TRUE(Printed("a wrong password: the login panel marks it and stays"));
    EXPECT_TRUE(Printed("signed in as Rosa Ortiz <rosa@example.test>"));
    EXPECT_TRUE(Printed(
        "the development login page offers this device's own identity; the user backs out"));

    // The creator: twelve memories from two albums of the phone's gallery (a
    // copy of the sample one), two pages swapped, the cover, each file's step.
    EXPECT_TRUE(Printed("the gallery's albums: Camera (9), Holidays (5), Screenshots (2)"));
    EXPECT_TRUE(Printed("tap SelectMemory/Holidays (5)/sunset.mp4 (video, 00:04)"));
    EXPECT_TRUE(Printed("picked: \"12 of 12\", \"9 photos | 3 videos\""));
    EXPECT_TRUE(Printed("page 2 now shows market.jpg, page 11 IMG_0100.jpg"));
    EXPECT_TRUE(Printed("the cover: \"Summer by the sea\" on black with market.jpg"));
    EXPECT_EQ(Steps("  pages made "),
              "0/12 1/12 2/12 3/12 4/12 5/12 6/12 7/12 8/12 9/12 10/12 "
              "11/12 12/12 ");
    EXPECT_EQ(Steps("  uploaded "),
              "0/13 1/13 2/13 3/13 4/13 5/13 6/13 7/13 8/13 9/13 10/13 "
              "11/13 12/13 13/13 ");
    const Lines lines = PrintedLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "  the share sheet offers the invitation and the link"),
              2)
        << "from the completion screen and from the library's tile";
    EXPECT_TRUE(fs::is_regular_file(out / "gallery" / "Camera" / "VID_0004.mp4"));
    std::smatch published;
    const std::string report = printed.str();
    ASSERT_TRUE(std::regex_search(report, published,
                                  std::regex(R"("Summer by the sea" is published; its short )"
                                             R"(link: (http://127\.0\.0\.1:\d+/l/\w+)\n)")))
        << "no short link printed";
    const std::string link = published[1].str();

    // The viewer opens that link: every file fetched, each step of the bar printed.
    EXPECT_TRUE(Printed("the link to open: " + link + "\n"));
    EXPECT_TRUE(Printed("a tap on the link: the platform hands it to the app"));
    EXPECT_EQ(Steps("  progress "),
              "0/14 1/14 2/14 3/14 4/14 5/14 6/14 7/14 8/14 9/14 10/14 11/14 12/14 13/14 ");
    std::smatch opened;
    ASSERT_TRUE(std::regex_search(report, opened,
                                  std::regex(R"(the link opened ([\w-]+): "Summer by the sea")")));
    EXPECT_TRUE(
        Printed("albums/" + opened[1].str() + " holds 13 files; the record kept beside them: yes"));
    EXPECT_TRUE(fs::is_regular_file(out / "device" / "albums" / opened[1].str() / "0.jpg"));
    EXPECT_TRUE(Printed("book made and opened: " + link + "\n"));
    EXPECT_TRUE(Printed("steps: 17 of 17 passed"));

    // A screenshot at each change of the shown panels, and of each form before it is sent.
    Lines shots;
    for (const auto& line : PrintedLines()) {
        if (line.starts_with("  shot ")) shots.push_back(line.substr(7));
    }
    ASSERT_EQ(shots.size(), 44u);
    EXPECT_EQ(shots.front(), "shots/01-splash.png");
    EXPECT_EQ(shots[5], "shots/06-create-account-terms.png");
    EXPECT_EQ(shots[8], "shots/09-my-account-save.png");
    EXPECT_EQ(shots[10], "shots/11-dev-login.png");
    EXPECT_EQ(shots[13], "shots/14-login-sign-in.png");
    // Each creation screen as the user has filled it.
    EXPECT_EQ(shots[19], "shots/20-select-memory-albums.png");
    EXPECT_EQ(shots[20], "shots/21-select-memory-photos.png");
    EXPECT_EQ(shots[23], "shots/24-page-review-swapped.png");
    EXPECT_EQ(shots[28], "shots/29-cover-design-cover.png");
    EXPECT_EQ(shots[31], "shots/32-complete-progress.png");
    EXPECT_EQ(shots[32], "shots/33-complete-all-done.png");
    EXPECT_EQ(shots[36], "shots/37-share-album.png");
    EXPECT_EQ(shots[42], "shots/43-load-deeplink-progress.png");
    EXPECT_EQ(shots[43], "shots/44-load-deeplink-ready.png");
    for (const auto& shot : shots) {
        EXPECT_TRUE(Printed("    " + shot + "\n")) << "listed in the summary";
        std::ifstream in(out / shot, std::ios::binary);
        std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
        engine::PixelImage image;
        std::string error;
        ASSERT_TRUE(engine::DecodeImage(png, image, error)) << shot << ": " << error;
        EXPECT_EQ(image.width, 1080);
        EXPECT_EQ(image.height, 1920);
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
        std::string gallery;  // "" for the sample one
        std::string error;
    } cases[] = {
        {"a folder of something else", "", true, "",
         "holds files of something else; give the demo an empty or new folder"},
        {"another backend", R"({"backend": {"databaseUrl": "http://elsewhere"}})", false, "",
         "the demo runs its own backend: leave the backend addresses out of the settings"},
        {"a bad settings file", R"({"versoin": "2.5"})", false, "", "unknown setting \"versoin\""},
        {"a gallery that is not there", "", false, "no-such-gallery",
         "--gallery: no-such-gallery is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printed.str("");
        fs::remove_all(out);
        engine::Settings::Set({});  // what a case before loaded stays in force
        DemoOptions options;
        options.galleryFolder = c.gallery;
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
