/*
 * Checks the two-phone demo run at two levels: a whole run with real child processes, and its
 * parts one at a time (options, steps, child processes, link page, records and report). The
 * fixture runs the demo into a temporary folder and captures what it prints. The tests then
 * compare that text, and the files left on disk, with what the run should have done. In the full
 * run data flows one way: the creator publishes a book and prints its short link, the viewer opens
 * that link, and both leave records from which the report is made. The narrower tests need no
 * built app; they use shell scripts, temporary files or plain values.
 */
#include "apps/quillora/demo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "apps/quillora/child_process.h"
#include "apps/quillora/demo_report.h"
#include "apps/quillora/device_record.h"
#include "apps/quillora/frame_pump.h"
#include "apps/quillora/link_page_shot.h"
#include "apps/quillora/panel_journal.h"
#include "apps/quillora/step_runner.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/settings.h"
#include "server/preview_page.h"
#include "tests/support/media_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The first half sets each option to a value that can be told from the others and reads the fields
// back. The second half checks the exact message for each refused argument list.
TEST(DemoOptionsTest, ReadsEveryOptionAndRefusesBadInput) {
    DemoOptions options;
    // The parser returns its error as an optional string, so nullopt means the whole list was
    // accepted. "--real-time" and "--log" stand between options with values here, which shows that
    // they don't swallow the argument after them.
    EXPECT_EQ(ParseDemoOptions({"--out", "o", "--fps", "30", "--settings", "a.json", "--seed", "s",
                                "--gallery", "g", "--real-time", "--log", "--deadline", "90"},
                               options),
              std::nullopt);
    EXPECT_EQ(options.deadline, std::chrono::seconds(90));
    EXPECT_EQ(options.outFolder, "o");
    EXPECT_EQ(options.framesPerSecond, 30);
    EXPECT_EQ(options.settingsFile, "a.json");
    EXPECT_EQ(options.seedFolder, "s");
    EXPECT_EQ(options.galleryFolder, "g");
    EXPECT_TRUE(options.realTime);
    EXPECT_TRUE(options.logToConsole);

    // The numeric rows sit just outside the accepted ranges or carry trailing characters: "12x"
    // must be refused whole and not read as 12, and 1001 is one above the limit. An absent value
    // and an empty one get different messages.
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
        {{"--deadline", "0"}, "--deadline needs whole seconds from 1 to 86400, not \"0\""},
    };
    for (const auto& c : bad) {
        // Each case starts from fresh options, so nothing parsed by one row can influence the
        // next.
        DemoOptions untouched;
        EXPECT_EQ(ParseDemoOptions(c.args, untouched), c.error) << c.args[0];
    }
}

// Shared by the tests that call RunDemo. It owns the temporary folder and the stream the run
// prints to, and its helpers turn that stream into lists and strings that can be compared in one
// expectation.
class DemoRunTest : public ::testing::Test {
  protected:
    // The sanitizer settings go through the environment because the phones are separate processes:
    // what is configured inside the test program would not reach them. They have to be set before
    // a run starts its children.
    DemoRunTest() {
        // The phones are processes of the built app; under a sanitizer they
        // need what the app's own process tests give theirs.
        setenv(
            "LSAN_OPTIONS",
            (std::string("suppressions=") + CHILD_LSAN_SUPPRESSIONS + ":intercept_tls_get_addr=0")
                .c_str(),
            1);
        setenv("TSAN_OPTIONS", (std::string("suppressions=") + CHILD_TSAN_SUPPRESSIONS).c_str(), 1);
    }

    // Takes the options by value, since it overwrites two of them: whatever folder and program the
    // caller set, the run uses the fixture's folder and the built app. A test that needs another
    // program has to call RunDemo itself.
    int Run(DemoOptions options) {
        options.outFolder = out;
        options.program = QUILLORA_BINARY;
        return RunDemo(options, printed);
    }
    // Splits a copy of the output so far, so it can be called repeatedly without consuming
    // anything. A last line without a line break is still returned.
    Lines PrintedLines() const {
        Lines lines;
        std::istringstream in(printed.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // "shown Menu", "hidden Splash", ... in the order printed, between the
    // heading of a phone and the next one.
    Lines PanelSequence(const std::string& phone) const {
        // The whole line has to match: a time with two decimals, two spaces, the event, then a
        // panel name of word characters. A change to the journal's spacing would therefore empty
        // the sequences and fail their comparisons.
        static const std::regex kPanelLine(R"(^ +\d+\.\d\d s  (shown|hidden) +(\w+)$)");
        Lines sequence;
        bool inside = false;
        for (const auto& line : PrintedLines()) {
            // Each "== " heading decides anew whether the following lines count, so the next
            // heading of another section ends this phone's part. A phone with several sections
            // under headings that begin the same way has them joined in one sequence.
            if (line.starts_with("== ")) inside = line.starts_with("== The " + phone + "'s phone");
            std::smatch match;
            if (inside && std::regex_match(line, match, kPanelLine)) {
                sequence.push_back(match[1].str() + " " + match[2].str());
            }
        }
        return sequence;
    }
    // The steps printed on lines that start with `prefix`, in order: "0/13 1/13 ".
    std::string Steps(const std::string& prefix) const {
        // Each match contributes what follows the prefix and one space, so "  uploaded 3/13" with
        // the prefix "  uploaded " adds "3/13 ". Expected strings must therefore end in a space.
        // No match gives an empty string.
        std::string steps;
        for (const auto& line : PrintedLines()) {
            if (line.starts_with(prefix)) steps += line.substr(prefix.size()) + " ";
        }
        return steps;
    }
    bool Printed(const std::string& text) const {
        return printed.str().find(text) != std::string::npos;
    }
    // A file that can't be opened reads as empty text, with no error of its own.
    static std::string Text(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

    // Must stay declared before the output path, which is built from it: members are initialised
    // in the order of declaration.
    testing_support::TempDir dir;
    fs::path out = dir.Path() / "out";
    std::ostringstream printed;
};

// Runs the complete story once and then examines it from several sides, because a run is costly.
// The order matters below: the link printed by the creator and the book's name printed by the
// viewer are extracted first, then used to find files and to check the records.
TEST_F(DemoRunTest, TheCreatorsBookIsOpenedOnTheViewersPhoneThroughTheEmbeddedBackend) {
    // What an earlier run left goes; the folder is the demo's own.
    fs::create_directories(out / "creator" / "device" / "albums" / "demo_album2");
    // This marker sets the folder apart from the one in the refusal test below, which holds only a
    // foreign file and has to be left alone. With the marker, the run may clear the stale file and
    // start over.
    std::ofstream(out / ".quillora-demo") << "x";
    std::ofstream(out / "stale.txt") << "x";

    // 30 frames a second: the AR steps draw the camera picture at every frame.
    DemoOptions options;
    options.framesPerSecond = 30;
    // Asserted and not merely expected, since everything after it reads what a completed run
    // leaves. The printed text is added so that a failure shows which step went wrong.
    ASSERT_EQ(Run(options), 0) << printed.str();

    // The full list is compared in order, so one extra, absent or swapped panel event fails it.
    // Events from both starts of the app are in the same list, which is why the splash appears
    // again in the middle.
    EXPECT_EQ(PanelSequence("creator"), (Lines{
                                            // First start: menu and tutorial over the splash;
                                            // the signed-out navigator opens create-account
                                            // under the tutorial; the splash goes once the
                                            // album is unpacked.
                                            "shown Splash",
                                            "shown Menu",
                                            "shown Tutorial",
                                            "shown CreateAccount",
                                            "hidden Splash",
                                            // The demo button: the demo book's record
                                            // is read and the book opened in AR, over
                                            // the waiting create-account panel.
                                            "hidden Tutorial",
                                            "shown LoadDeeplink",
                                            "hidden LoadDeeplink",
                                            "shown ARView",
                                            "hidden ARView",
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
                                            // Facebook: the development login page, backed out
                                            // of.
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
                                            // A book made: the three creation screens,
                                            // the cover photo's picker, the page files and
                                            // the upload; back to the menu, they all go.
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
                                        }))
        << printed.str();
    // The viewer's list also spans a second start, this time caused by the link. The download
    // screen is shown twice because the first visit is interrupted by the request for an account.
    EXPECT_EQ(PanelSequence("viewer"), (Lines{
                                           "shown Splash",
                                           "shown Menu",
                                           "shown Tutorial",
                                           "shown CreateAccount",
                                           "hidden Splash",
                                           // Skipped; the viewer has no account yet.
                                           "hidden Tutorial",
                                           // The link starts the app again and opens the
                                           // download screen over the menu and the
                                           // account panel.
                                           "shown Splash",
                                           "hidden Splash",
                                           "shown Menu",
                                           "shown CreateAccount",
                                           "shown LoadDeeplink",
                                           // The book asks for an account; once it is
                                           // made, the book comes again and opens in AR.
                                           "hidden LoadDeeplink",
                                           "hidden Splash",
                                           "shown Menu",
                                           "hidden CreateAccount",
                                           "shown LoadDeeplink",
                                           "hidden LoadDeeplink",
                                           "shown ARView",
                                           // Then the preview of its recording.
                                           "shown SaveShare",
                                       }))
        << printed.str();
    EXPECT_TRUE(Printed("Demo album: seeded albums/demo_album2 with 13 files"));
    EXPECT_TRUE(Printed("splash gone 1.00 s later"));
    EXPECT_TRUE(
        Printed("its record: \"Our Summer\", 12 pages with download addresses, supported: yes"));
    EXPECT_TRUE(Printed("type 20 characters into CreateAccount/Password"));
    EXPECT_TRUE(Printed("my account: the name is now \"Rosa Ortiz\""));
    EXPECT_TRUE(Printed("a wrong password: the login panel marks it and stays"));
    EXPECT_TRUE(Printed("signed in as Rosa Ortiz <rosa@example.test>"));
    EXPECT_TRUE(Printed("signed in as Sam <sam@example.test>"));

    // The creator: twelve memories from two albums of its gallery (a copy of
    // the sample one), two pages swapped, the cover, each file's step.
    EXPECT_TRUE(Printed("the gallery's albums: Camera (9), Holidays (5), Screenshots (2)"));
    EXPECT_TRUE(Printed("tap SelectMemory/Holidays (5)/sunset.mp4 (video, 00:04)"));
    EXPECT_TRUE(Printed("picked: \"12 of 12\", \"9 photos | 3 videos\""));
    EXPECT_TRUE(Printed("page 2 now shows sunset.mp4 (video, 00:04), page 11 IMG_0100.jpg"));
    EXPECT_TRUE(Printed("the cover: \"Summer by the sea\" on black with market.jpg"));
    // Counting starts at 0/12, so twelve pages give thirteen entries. A repeated or skipped count
    // changes the string and fails the test.
    EXPECT_EQ(Steps("  pages made "),
              "0/12 1/12 2/12 3/12 4/12 5/12 6/12 7/12 8/12 9/12 10/12 "
              "11/12 12/12 ");
    // The storage refuses the cover's three attempts; Try again after its release publishes.
    EXPECT_TRUE(
        Printed("the storage refused every attempt: \"Could not publish your book\"\n"
                "  shot shots/37-complete-could-not-publish.png\n"));
    const std::string creatorLog = Text(out / "creator" / "quillora.log");
    // The cover is file 0.jpg, and its refusals are looked for one by one in the creator's log,
    // from attempt 1 to attempt 3.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        EXPECT_NE(creatorLog.find("0.jpg failed (attempt " + std::to_string(attempt) + " of 3)"),
                  std::string::npos)
            << attempt;
    }
    // Thirteen files are the twelve pages plus the cover. Each count appears once although the
    // cover was refused three times, so neither the failed attempts nor the later retry may print
    // a count again.
    EXPECT_EQ(Steps("  uploaded "),
              "0/13 1/13 2/13 3/13 4/13 5/13 6/13 7/13 8/13 9/13 10/13 "
              "11/13 12/13 13/13 ");
    // Counted as whole lines, because a plain text search would be satisfied by a single
    // occurrence and would miss that the sheet opened from only one of the two places.
    const Lines lines = PrintedLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "  the share sheet offers the invitation and the link"),
              2)
        << "from the completion screen and from the library's tile";
    // Read from the run's own folder, which shows that the creator worked on a copy of the
    // gallery.
    EXPECT_TRUE(fs::is_regular_file(out / "creator" / "gallery" / "Camera" / "VID_0004.mp4"));

    // The creator's link is what the viewer opens; its web page is photographed.
    static const std::regex kShared(R"("Summer by the sea" is published; its short link: (\S+))");
    // A match result holds iterators into the text that was searched. The output is therefore
    // copied into a named string that outlives both matches, not searched as a temporary.
    std::smatch shared;
    const std::string all = printed.str();
    ASSERT_TRUE(std::regex_search(all, shared, kShared)) << all;
    const std::string link = shared[1].str();
    // The line break after the link makes the comparison exact: a longer link that merely begins
    // with the same characters would not pass.
    EXPECT_TRUE(Printed("the short link it was sent: " + link + "\n"));
    EXPECT_TRUE(Printed("The link's web page, as a browser shows it: link-page.png"));
    // The expected list ends at 13/14, so a printed 14/14 would fail here as well as a gap.
    EXPECT_EQ(Steps("  progress "),
              "0/14 1/14 2/14 3/14 4/14 5/14 6/14 7/14 8/14 9/14 10/14 11/14 12/14 13/14 ");
    std::smatch opened;
    ASSERT_TRUE(std::regex_search(all, opened,
                                  std::regex(R"(the link opened ([\w-]+): "Summer by the sea")")));
    // The book's name is made during the run, so it is taken from the output and then used to find
    // the book's folder on the viewer's phone.
    const std::string book = opened[1].str();
    EXPECT_TRUE(Printed("albums/" + book + " holds 13 files; the record kept beside them: yes"));
    // Files are named after their page and keep the kind of memory on it: the swap put sunset.mp4
    // on page 2, so that page arrives as 2.mp4.
    EXPECT_TRUE(fs::is_regular_file(out / "viewer" / "device" / "albums" / book / "2.mp4"))
        << "the video swapped onto page 2";
    // In AR: the table found, the book placed and opened at its video page,
    // the video played, five seconds recorded, previewed and shared.
    EXPECT_TRUE(Printed("the book stands on the table"));
    // These are fragments, because the times, positions and file names around them vary. "recorded
    // 5." accepts any length from 5.0 up to just under 6 seconds. The last fragment contains a
    // line break and so also checks that the video's description directly follows its name.
    for (const char* line :
         {"a plane found after", "tap the table at", "the book lies open at page 2, a video page",
          "tap the play button of page 2 at", "page 2 plays its video", "recorded 5.",
          "the preview plays recording-", "shared: recording-",
          "    recording: viewer/recording.mp4\n      video: h264, 1000x800, 30 fps, "}) {
        EXPECT_TRUE(Printed(line)) << line;
    }
    // Measures the saved file independently of what the demo says about it, so the printed
    // description and the real streams must both be right.
    const auto probe = testing_support::ProbeMedia(out / "viewer" / "recording.mp4");
    ASSERT_FALSE(probe.is_null()) << "ffprobe cannot read the recording";
    const auto video = testing_support::StreamsOf(probe, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].value("codec_name", ""), "h264");
    EXPECT_EQ(video[0].value("width", 0), 1000);
    EXPECT_EQ(video[0].value("height", 0), 800);
    // Half a second of tolerance either way, 4.5 to 5.5, since a recording ends on a frame and not
    // at an exact time.
    EXPECT_NEAR(testing_support::ProbeNumber(video[0]["duration"]), 5.0, 0.5);
    EXPECT_EQ(testing_support::StreamsOf(probe, "audio").size(), 1u);
    EXPECT_TRUE(Printed("  creator: steps: 16 of 16 passed\n"));
    EXPECT_TRUE(Printed("  viewer: steps: 10 of 10 passed\n"));
    EXPECT_TRUE(Printed("  every step passed\n"));

    // The report names each step and only pictures that are there.
    std::string error;
    // Both records are read before either is checked, and they share one error string, which the
    // assertion then shows.
    const auto creator = ReadDeviceRecord(out / "creator" / "record.json", error);
    const auto viewer = ReadDeviceRecord(out / "viewer" / "record.json", error);
    ASSERT_TRUE(creator && viewer) << error;
    EXPECT_EQ(creator->link, link);
    std::uintmax_t bookBytes = 0;
    // Adds up the files directly in the book's folder. The viewer must have received strictly more
    // than this sum, so a book that was already on the phone, or was copied there locally, would
    // not pass.
    for (const auto& file : fs::directory_iterator(out / "viewer" / "device" / "albums" / book)) {
        bookBytes += file.file_size();
    }
    EXPECT_GT(viewer->bytesDown, bookBytes) << "the book's files came over the network";
    EXPECT_GT(creator->bytesUp, 0u);
    EXPECT_GT(viewer->frames, 0);
    const std::string html = Text(out / "report.html");
    for (const auto* device : {&*creator, &*viewer}) {
        for (const auto& step : device->steps) {
            // The title is escaped before the search because the report holds it in that form: a
            // title with an apostrophe would not be found as written.
            EXPECT_NE(html.find(server::EscapeHtml(step.result.title)), std::string::npos)
                << step.result.title;
        }
    }
    EXPECT_NE(html.find("Every step passed"), std::string::npos);
    // Takes only sources ending in .png, so the recording's address is not mistaken for a picture.
    static const std::regex kSource(R"(src="([^"]+\.png)\")");
    int pictures = 0;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), kSource);
         it != std::sregex_iterator(); ++it, ++pictures) {
        // Sources in the report are relative to the output folder, so joining the two gives the
        // file that a browser would load.
        const fs::path picture = out / (*it)[1].str();
        std::ifstream in(picture, std::ios::binary);
        std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
        engine::PixelImage image;
        // Decoding checks more than existence: an absent file gives an empty buffer, and that
        // fails here just as a damaged one does.
        EXPECT_TRUE(engine::DecodeImage(png, image, error)) << picture << ": " << error;
    }
    // The total also keeps the loop above honest, since with no match at all it would pass without
    // checking anything.
    EXPECT_EQ(pictures, 69) << "the phones' 68 screenshots and the link's page";
    EXPECT_NE(html.find("src=\"viewer/recording.mp4\""), std::string::npos);
    // The AR screen is landscape while it is in use.
    const Lines ar(viewer->steps[4].shots.begin(), viewer->steps[4].shots.end());
    // Steps are indexed from 0, so this is the viewer's fifth step. Adding a step before it, or a
    // screenshot earlier in the run, shifts the index or the numbers in these names.
    EXPECT_EQ(ar, (Lines{"shots/15-a-r-view.png", "shots/16-a-r-view-searching.png",
                         "shots/17-a-r-view-placed.png"}));
    for (const auto& shot : ar) {
        std::ifstream in(out / "viewer" / shot, std::ios::binary);
        std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), {}};
        engine::PixelImage image;
        // Asserted, because the sizes below mean nothing unless the picture was decoded.
        ASSERT_TRUE(engine::DecodeImage(png, image, error)) << shot;
        EXPECT_EQ(image.width, 1920) << shot;
        EXPECT_EQ(image.height, 1080) << shot;
    }
    // Other screenshots may be listed too, and order is not checked; only these two have to be
    // among them.
    EXPECT_THAT(viewer->steps[2].shots,
                ::testing::IsSupersetOf(
                    {"shots/09-load-deeplink-progress.png", "shots/10-load-deeplink-ready.png"}))
        << "each step lists the screenshots taken during it";

    EXPECT_FALSE(fs::exists(out / "stale.txt"));
    EXPECT_TRUE(
        fs::is_regular_file(out / "creator" / "device" / "albums" / "demo_album2" / "12.jpg"))
        << "the demo album is unpacked although an earlier run had made its folder";
    const std::string apiKey = Text(out / "backend" / "api-key");
    // An empty key has to stop the test here: an empty string is found in any text, so the loop
    // below would blame each file for containing it.
    ASSERT_FALSE(apiKey.empty());
    for (const char* file : {"creator/quillora.log", "viewer/quillora.log", "backend.log",
                             "report.txt", "report.html", "creator/record.json"}) {
        EXPECT_EQ(Text(out / file).find(apiKey), std::string::npos) << file;
    }
    // The saved report must equal the captured output character for character, so nothing may be
    // printed to only one of them.
    EXPECT_EQ(Text(out / "report.txt"), printed.str());
    // Settings are shared by the whole test process, so those a run loads must not stay behind for
    // the tests after it.
    EXPECT_EQ(engine::Settings::Current().backend.baseUrl, "") << "the loaded settings are back";
}

// Replaces the app with a script that prints a line and dies, then follows the consequences: the
// creator's crash leaves no record, without a record there is no link, and without a link the
// viewer is not started.
TEST_F(DemoRunTest, APhoneThatBreaksDownFailsTheRunWithALineAndTheReportSaysSo) {
    DemoOptions options;
    // Set by hand because the fixture's Run would replace the script with the built app.
    options.outFolder = out;
    options.program = dir.Path() / "phone.sh";
    // The shell sends the signal to itself through $$, its own process id, so the parent sees a
    // death by signal 11 and not an ordinary exit code. The temporary stream closes at the end of
    // the statement, so the script is complete before it is run.
    std::ofstream(options.program) << "#!/bin/sh\necho a phone that falls over\nkill -SEGV $$\n";
    // A newly written file is not executable; without this the child would fail to start instead
    // of crashing.
    fs::permissions(options.program, fs::perms::owner_all);
    EXPECT_EQ(RunDemo(options, printed), 1);
    // Output from before the crash still has to be relayed.
    EXPECT_TRUE(Printed("a phone that falls over\n"));
    EXPECT_TRUE(
        Printed("quillora demo: the creator's phone crashed (signal 11, Segmentation fault)\n"))
        << printed.str();
    EXPECT_TRUE(Printed("quillora demo: the creator's phone left no record: no record "))
        << printed.str();
    EXPECT_TRUE(Printed("No short link came from the creator: the viewer has nothing to open"));
    EXPECT_FALSE(Printed("The viewer's phone")) << "nothing to open, so not started";
    EXPECT_TRUE(Printed("  the run failed\n"));
    const std::string html = Text(out / "report.html");
    EXPECT_NE(html.find("The run failed"), std::string::npos);
    // The report words the failure as a sentence, with a capital and a full stop, and escapes the
    // apostrophe, so the printed line can't be searched for as it stands.
    EXPECT_NE(html.find("The creator&#39;s phone crashed (signal 11, Segmentation fault)."),
              std::string::npos);
}

// Each case has one reason for refusal, which must be found before the backend starts. The
// misspelt key in the third case is deliberate: an unknown setting is an error and is not ignored.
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
        // Output and folder are cleared for each case. Otherwise an earlier message could satisfy
        // the search, and the foreign file of the first case would make the following ones fail
        // for the wrong reason.
        printed.str("");
        fs::remove_all(out);
        engine::Settings::Set({});  // what a case before loaded stays in force
        DemoOptions options;
        options.galleryFolder = c.gallery;
        if (c.foreignFolder) {
            fs::create_directories(out);
            std::ofstream(out / "thesis.txt") << "keep me";
        }
        // The option is left unset when a case has no settings, which differs from naming an empty
        // file.
        if (!c.settings.empty()) {
            options.settingsFile = dir.Path() / "settings.json";
            std::ofstream(*options.settingsFile) << c.settings;
        }
        EXPECT_EQ(Run(options), 1);
        EXPECT_TRUE(Printed(c.error)) << printed.str();
        EXPECT_FALSE(Printed("Backend:")) << "nothing started";
        // Refusing is not enough: the file that was already there must survive the refusal.
        if (c.foreignFolder) {
            EXPECT_TRUE(fs::exists(out / "thesis.txt"));
        }
    }
}

// Drives the runner with one step that times out and one that must never start, then checks the
// results, the printed text and the watch callbacks against each other.
TEST(StepRunnerTest, AFailedStepSaysWhyAndTheStepsAfterItAreSkipped) {
    testing_support::TestScene scene;
    std::ostringstream printed;
    FramePump pump;
    PanelJournal journal(printed);
    StepRunner steps(pump, journal, printed, 60);
    bool reached = false;
    Lines watched;
    steps.SetStepWatch(
        [&] { watched.push_back("began"); },
        [&](const StepRunner::Result& result) { watched.push_back("ended " + result.title); });

    // A failed wait leaves the step's body at once, so the line after it is not reached, yet the
    // runner itself returns normally and the test goes on.
    steps.Step("Waits in vain", [&] {
        steps.WaitFor(
            "the moon", [] { return false; }, 0.1f);
        reached = true;
    });
    steps.Step("Taps a missing button", [&] { steps.Tap("Menu/Nothing"); });

    EXPECT_FALSE(reached);
    EXPECT_FALSE(steps.AllPassed());
    // At 60 frames a second, a wait of 0.1 s lasts 6 frames. The total staying at 6 also shows
    // that the skipped step drew none.
    EXPECT_EQ(pump.Frames(), 6);
    ASSERT_EQ(steps.Results().size(), 2u);
    EXPECT_EQ(steps.Results()[0].failure, "the moon: still not so after 6 frames (0 s)");
    EXPECT_EQ(steps.Results()[1].outcome, StepRunner::Result::Outcome::Skipped);
    EXPECT_NE(printed.str().find("FAILED: the moon"), std::string::npos);
    // The skipped step is kept in the results but its title is not printed.
    EXPECT_EQ(printed.str().find("Taps a missing button"), std::string::npos);
    // The two callbacks are not strictly paired: a skipped step reports its end without a
    // beginning, so a watcher must not rely on having seen the start.
    EXPECT_EQ(watched, (Lines{"began", "ended Waits in vain", "ended Taps a missing button"}))
        << "a skipped step never begins";
}

// Uses small shell commands to bring about each way a child can end, and compares the kind, the
// wording and the relayed lines.
TEST(ChildProcessTest, RelaysLinesAndTellsHowTheChildEnded) {
    const auto environment = CurrentEnvironment();
    // "three" has no line break and must still arrive as a line. The hanging cases use exec so
    // that sleep takes the shell's place and is itself the process to be stopped. The one with
    // closed output reaches the end of its streams at once while still running, so the end of
    // output must not be taken for the end of the child.
    const struct {
        const char* name;
        Lines argv;
        ChildOutcome::Kind kind;
        std::string text;
        Lines lines;
    } cases[] = {
        {"an exit code, both streams",
         {"/bin/sh", "-c", "echo one; echo two >&2; printf three; exit 3"},
         ChildOutcome::Kind::Exited,
         "exited with 3",
         {"one", "two", "three"}},
        {"a crash",
         {"/bin/sh", "-c", "echo partial; kill -SEGV $$"},
         ChildOutcome::Kind::Crashed,
         "crashed (signal 11, Segmentation fault)",
         {"partial"}},
        {"a hang",
         {"/bin/sh", "-c", "echo waiting; exec sleep 600"},
         ChildOutcome::Kind::TimedOut,
         "did not finish within 0.3 s and was stopped",
         {"waiting"}},
        {"a hang with its output closed",
         {"/bin/sh", "-c", "exec sleep 600 >&- 2>&-"},
         ChildOutcome::Kind::TimedOut,
         "did not finish within 0.3 s and was stopped",
         {}},
        {"no such program",
         {"/nonexistent/quillora"},
         ChildOutcome::Kind::NotStarted,
         "did not start: /nonexistent/quillora: No such file or directory",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines lines;
        // The same limit of 300 ms applies to each case, which is where the 0.3 s in the expected
        // text comes from. The cases that end by themselves have to do so within it.
        const auto ended = RunChildProcess(c.argv, environment, std::chrono::milliseconds(300),
                                           [&](const std::string& line) { lines.push_back(line); });
        EXPECT_EQ(ended.kind, c.kind);
        EXPECT_EQ(ended.text, c.text);
        EXPECT_EQ(lines, c.lines);
    }
}

// Only the last part of a link is taken over; the page is then looked for under /l/ on the local
// service. A link on another domain ending in Ab3dE9?d=1 thus gives /l/Ab3dE9, without its query.
TEST(LinkPageShotTest, ThePageIsTheServicesOwnWhateverDomainTheLinkWasMadeOn) {
    const std::string service = "http://127.0.0.1:8787";
    // No page is given for a suffix of dots, one with a percent escape, an empty one, or text that
    // is no address at all.
    const struct {
        std::string link;
        std::optional<std::string> page;
    } cases[] = {
        {"http://127.0.0.1:8787/l/Ab3dE9", service + "/l/Ab3dE9"},
        {"https://quillora.page.example/Ab3dE9?d=1", service + "/l/Ab3dE9"},
        // Anything but a suffix of ours stays out of the address.
        {"https://quillora.page.example/..", std::nullopt},
        {"https://quillora.page.example/a%2Fb", std::nullopt},
        {"https://quillora.page.example/", std::nullopt},
        {"no link", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkPageAddress(c.link, service), c.page) << c.link;
    }
}

// Passes one record through writing, reading and the report. Markup in its values must survive the
// record unchanged and appear in the page only in escaped form.
TEST(DemoReportTest, EscapesEveryValueAndRecordsKeepTheirFilesInTheirFolder) {
    DeviceRecord record;
    record.role = "viewer";
    record.link = "http://127.0.0.1:1/l/x?a=1&b=<2>";
    record.recording = "recording.mp4";
    // Puts special characters in each kind of text a step has: title, failure, printed line and
    // screenshot name.
    record.steps.push_back({{"Sign-in as <b>Rosa</b>", StepRunner::Result::Outcome::Failed,
                             "expected \"Menu\" & more"},
                            {"  typed <script>alert(1)</script>"},
                            {"shots/01-a\"onerror=\"x.png"}});
    testing_support::TempDir dir;
    ASSERT_EQ(WriteDeviceRecord(record, dir.Path() / "record.json"), std::nullopt);
    std::string error;
    const auto read = ReadDeviceRecord(dir.Path() / "record.json", error);
    ASSERT_TRUE(read) << error;
    // The file keeps the text as it was; escaping belongs to the report alone, and doing it here
    // as well would escape values twice.
    EXPECT_EQ(read->steps[0].lines, record.steps[0].lines);

    DemoReport report;
    report.devices = {*read};
    report.link = read->link;
    const std::string html = ReportHtml(report);
    // Escaping turns the quote into an entity, so the word onerror may remain in the page but not
    // directly followed by =" as it would be in a real attribute.
    for (const char* raw : {"<b>", "<script>", "onerror=\"", "b=<2>"}) {
        EXPECT_EQ(html.find(raw), std::string::npos) << raw;
    }
    EXPECT_NE(html.find("Sign-in as &lt;b&gt;Rosa&lt;/b&gt;"), std::string::npos);
    EXPECT_NE(html.find("expected &quot;Menu&quot; &amp; more"), std::string::npos);
    EXPECT_NE(html.find("The run failed"), std::string::npos);
    // The record names its recording relative to the device's own folder; the report puts the role
    // in front, so recording.mp4 of the viewer becomes viewer/recording.mp4.
    EXPECT_NE(html.find("<video controls preload=\"metadata\" src=\"viewer/recording.mp4\">"),
              std::string::npos);

    // One path climbs out of the folder and the other is absolute. Writing accepts both, and the
    // refusal comes when the record is read back, so a record has to go through the reader before
    // its paths are used.
    for (const char* outside : {"../../etc/passwd", "/etc/passwd"}) {
        record.steps[0].shots = {outside};
        ASSERT_EQ(WriteDeviceRecord(record, dir.Path() / "record.json"), std::nullopt);
        EXPECT_FALSE(ReadDeviceRecord(dir.Path() / "record.json", error)) << outside;
        EXPECT_NE(error.find("a screenshot outside the device's folder"), std::string::npos);
    }
}

}  // namespace
}  // namespace quillora
