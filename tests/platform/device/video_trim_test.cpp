#include "platform/device/video_trim.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ffprobe/ffprobe.h"
#include "tests/support/media.h"
#include "tests/support/temp_dir.h"

namespace device {
namespace {

struct Trimmed {
    double seconds = 0;
    std::vector<std::string> video, audio;  // codec names
};

Trimmed ProbeTrimmed(const std::filesystem::path& file) {
    std::string error;
    const auto probe = ffprobe::Probe(file, {"-show_format"}, error);
    Trimmed trimmed;
    if (probe.is_null()) {
        ADD_FAILURE() << error;
        return trimmed;
    }
    trimmed.seconds = ffprobe::Number(probe["format"]["duration"]);
    for (const auto& s : ffprobe::StreamsOf(probe, "video"))
        trimmed.video.push_back(s["codec_name"]);
    for (const auto& s : ffprobe::StreamsOf(probe, "audio"))
        trimmed.audio.push_back(s["codec_name"]);
    return trimmed;
}

// Every page keeps one picture and at most one sound track, ends at 15 s
// (a copy may run to the end of the frame in decoding order past the cut)
// and carries sound MP4 can hold, encoding again only what it cannot.
TEST(VideoTrimTest, KeepsFifteenSecondsOfOnePictureAndOneSoundTrack) {
    struct Case {
        const char* file;
        double seconds;
        const char* video;
        const char* audio;  // "" for none
    };
    for (const Case& c : {
             Case{"landscape.mp4", 1, "h264", "aac"},      // shorter: whole
             Case{"one_keyframe.mp4", 15, "h264", "aac"},  // no keyframe at the cut
             Case{"video_only.mp4", 15, "h264", ""}, Case{"three_sounds.mp4", 15, "h264", "aac"},
             Case{"pcm_sound.mov", 15, "mpeg4", "aac"},  // PCM that MP4 cannot carry
             Case{"late_sound.ts", 9.9, "h264", ""},     // sound the opening did not see
         }) {
        SCOPED_TRACE(c.file);
        testing_support::TempDir dir;
        const auto output = dir.Path() / "page.mp4";
        std::vector<int> progress;
        const std::string error =
            TrimVideoFile(testing_support::MediaPath(c.file), output, kPageVideoSeconds,
                          [&](int percent) { progress.push_back(percent); });
        ASSERT_EQ(error, "");
        const Trimmed trimmed = ProbeTrimmed(output);
        EXPECT_NEAR(trimmed.seconds, c.seconds, 0.35);
        EXPECT_EQ(trimmed.video, std::vector<std::string>{c.video});
        EXPECT_EQ(trimmed.audio,
                  *c.audio ? std::vector<std::string>{c.audio} : std::vector<std::string>{});
        ASSERT_EQ(progress.size(), 101u);
        for (int i = 0; i <= 100; ++i) EXPECT_EQ(progress[i], i);
    }
}

TEST(VideoTrimTest, AFileWithoutPictureLeavesNothing) {
    testing_support::TempDir dir;
    const auto output = dir.Path() / "page.mp4";
    EXPECT_NE(TrimVideoFile(testing_support::MediaPath("not_a_video.mp4"), output,
                            kPageVideoSeconds, [](int) {}),
              "");
    EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace device
