/*
 * Checks what probing a video file reports: size, rotation, duration and sound for two sample
 * clips, and a failure with a reason for files that cannot be read as video.
 */
#include "platform/engine/video_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace engine {
namespace {

// The build supplies the sample folder through this macro.
const std::filesystem::path kGallery = QUILLORA_SAMPLE_GALLERY_DIR;

TEST(VideoProbeTest, ReadsSizeDurationAndTheTurnOfTheDisplayMatrix) {
    struct Case {
        const char* file;
        int width, height, rotation, displayWidth;
        double seconds;
    };
    // The first clip keeps its stored size of 640 x 360 with a rotation of 90, so it is shown 360
    // wide. The second has no rotation, so both widths are 480.
    for (const Case& c : {Case{"Camera/VID_0004.mp4", 640, 360, 90, 360, 3.0},
                          Case{"Camera/VID_0006.mp4", 480, 270, 0, 480, 2.0}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        const auto properties = ProbeVideo((kGallery / c.file).string(), error);
        ASSERT_TRUE(properties) << error;
        EXPECT_EQ(properties->width, c.width);
        EXPECT_EQ(properties->height, c.height);
        EXPECT_EQ(properties->rotation, c.rotation);
        EXPECT_EQ(properties->DisplayWidth(), c.displayWidth);
        EXPECT_NEAR(properties->durationSeconds, c.seconds, 0.1);
        EXPECT_TRUE(properties->hasAudio);
    }
}

TEST(VideoProbeTest, FilesThatAreNoVideoAnswerNothingWithAReason) {
    testing_support::TempDir dir;
    const auto garbage = dir.Path() / "broken.mp4";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // probe reads it.
    std::ofstream(garbage) << "not a video at all";
    for (const std::filesystem::path& file : {garbage, dir.Path() / "missing.mp4"}) {
        SCOPED_TRACE(file);
        std::string error;
        EXPECT_FALSE(ProbeVideo(file.string(), error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace engine
