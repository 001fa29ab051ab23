#include "apps/quillora/demo.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/settings.h"
#include "platform/engine/virtual_clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

TEST(DemoOptionsTest, ReadsCountsAndRefusesBadInput) {
    DemoOptions options;
    EXPECT_EQ(ParseDemoOptions({"--frames", "5", "--fps", "30", "--settings", "a.json"}, options),
              std::nullopt);
    EXPECT_EQ(options.frames, 5);
    EXPECT_EQ(options.framesPerSecond, 30);
    EXPECT_EQ(options.settingsFile, "a.json");

    const struct {
        std::vector<std::string> args;
        std::string error;
    } bad[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames needs a whole number from 1 to 1000000, not \"0\""},
        {{"--frames", "12x"}, "--frames needs a whole number from 1 to 1000000, not \"12x\""},
        {{"--frames", "-3"}, "--frames needs a whole number from 1 to 1000000, not \"-3\""},
        {{"--fps", "1001"}, "--fps needs a whole number from 1 to 1000, not \"1001\""},
        {{"--verbose"}, "unknown option --verbose"},
    };
    for (const auto& c : bad) {
        DemoOptions untouched;
        EXPECT_EQ(ParseDemoOptions(c.args, untouched), c.error) << c.args[0];
    }
}

class DemoRunTest : public ::testing::Test {
  protected:
    static int Run(DemoOptions options) {
        return RunDemo(options, std::make_unique<engine::VirtualClock>(options.framesPerSecond));
    }

    testing_support::TestScene _scene;
    testing_support::TempDir _dir;
};

TEST_F(DemoRunTest, LogsTheLoadedSettingsWithoutTheApiKeyAndTheFramesRun) {
    auto file = _dir.Path() / "settings.json";
    std::ofstream(file) << R"({"version": "2.5", "backend": {"apiKey": "k-9f3e1d77"}})";

    EXPECT_EQ(Run({.frames = 30, .framesPerSecond = 30, .settingsFile = file}), 0);

    auto lines = _scene.Log().Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"version\": \"2.5\""), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "Settings: backend.apiKey (set)");
    // Frame 29 of 30 starts at 29/30 s on the virtual clock.
    EXPECT_EQ(lines[2], "Ran 30 frames of scene \"Main\" at a target of 30 fps in 0.97 s");
    for (const auto& line : lines) EXPECT_EQ(line.find("k-9f3e1d77"), std::string::npos) << line;
}

TEST_F(DemoRunTest, ABadSettingsFileStopsBeforeAnyFrame) {
    auto file = _dir.Path() / "settings.json";
    std::ofstream(file) << R"({"versoin": "2.5"})";

    EXPECT_EQ(Run({.settingsFile = file}), 1);

    EXPECT_EQ(_scene.Log().Lines(), std::vector<std::string>{"bad settings file " + file.string() +
                                                             ": unknown setting \"versoin\""});
    EXPECT_EQ(engine::Settings::Current().version, "1.0");
}

}  // namespace
}  // namespace quillora
