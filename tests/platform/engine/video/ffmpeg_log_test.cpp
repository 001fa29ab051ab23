/*
 * Probes a broken video with stderr captured, then searches both the engine's log and the captured
 * text for the same complaint, which must stand in the log and not on the console.
 */
#include "platform/engine/video/ffmpeg_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/engine/debug.h"
#include "platform/engine/video_probe.h"
#include "tests/support/temp_dir.h"

namespace {

// A file that says it is an MP4 and has no movie in it: the demuxer complains.
void WriteMp4WithoutMovie(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    // Split in two because a hex escape takes in every hex digit after it, and the "f" of "ftyp"
    // is one.
    const char ftyp[] =
        "\0\0\0\x18"
        "ftypisom\0\0\x02\0isomiso2";
    out.write(ftyp, sizeof ftyp - 1);
    const char mdat[] =
        "\0\0\0\x10"
        "mdat01234567";
    out.write(mdat, sizeof mdat - 1);
}

TEST(FfmpegLogTest, ItsMessagesGoToTheLogFileAndNotTheConsole) {
    testing_support::TempDir dir;
    const auto path = dir.Path() / "cut.mp4";
    WriteMp4WithoutMovie(path);
    engine::LogCapture log;
    engine::SendFfmpegMessagesToLog();

    testing::internal::CaptureStderr();
    std::string error;
    EXPECT_FALSE(engine::ProbeVideo(path.string(), error));
    const std::string console = testing::internal::GetCapturedStderr();

    EXPECT_EQ(console.find("moov atom not found"), std::string::npos) << console;
    bool logged = false;
    for (const auto& entry : log.Entries()) {
        if (entry.text.starts_with("ffmpeg: ") && entry.text.ends_with("moov atom not found")) {
            // The text alone is not enough: the entry must also be logged as an error.
            logged = entry.level == engine::LogLevel::Error;
        }
    }
    EXPECT_TRUE(logged) << ::testing::PrintToString(log.Lines());
}

}  // namespace
