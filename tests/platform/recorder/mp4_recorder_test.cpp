/*
 * Feeds MP4Recorder generated pictures and tones with nanosecond timestamps, then probes and
 * decodes the finished file to check timing, format and content. The fixture's Record commits both
 * kinds of media in time order, and Finish ends the recording and drains the main-thread queue
 * until the completion callback has stored a path in _completed. Because that field is shared by
 * the recorders of a test, it must be reset before a further Finish, which would otherwise return
 * the earlier path.
 */
#include "platform/recorder/mp4_recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "tests/support/media_probe.h"
#include "tests/support/temp_dir.h"

namespace {

using recorder::MP4Recorder;
using recorder::MP4RecorderOptions;
using testing_support::ProbeMedia;
using testing_support::ProbeNumber;
using testing_support::StreamsOf;

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
// Integer division gives 33,333,333, so 60 frames come to 1,999,999,980 ns, 20 ns short of two
// seconds; the duration checks therefore use a tolerance.
constexpr std::int64_t kFrameNanos = 1'000'000'000 / 30;
constexpr int kRate = 48000;

// The upper half of the picture red, the lower half blue, stored bottom-up.
std::vector<std::uint8_t> TwoColourFrame(int width, int height) {
    // Four bytes per pixel. The cast comes first so that the multiplication is done in size_t
    // rather than int.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        // Row 0 is the bottom line, so the higher row numbers, 400 to 799 for a height of 800,
        // form the upper half.
        bool upper = row >= height / 2;
        for (int col = 0; col < width; ++col) {
            auto* p = &pixels[(static_cast<std::size_t>(row) * width + col) * 4];
            p[0] = upper ? 220 : 20;
            p[1] = 20;
            p[2] = upper ? 20 : 220;
            p[3] = 255;
        }
    }
    return pixels;
}

// 10 ms of a stereo 440 Hz tone, starting at sample `first`.
std::vector<float> ToneBlock(std::int64_t first) {
    // 480 samples at 48,000 per second last 10 ms; two interleaved channels make 960 floats.
    std::vector<float> block(480 * 2);
    for (int i = 0; i < 480; ++i) {
        // The phase comes from the absolute sample number, so consecutive blocks join without a
        // jump that could be heard as a click.
        float v = 0.5f * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(first + i) / kRate);
        block[i * 2] = block[i * 2 + 1] = v;
    }
    return block;
}

class MP4RecorderTest : public ::testing::Test {
  protected:
    std::unique_ptr<MP4Recorder> MakeRecorder(int width = kWidth, int height = kHeight) {
        MP4RecorderOptions options;
        options.folder = _dir.Path() / "recordings";
        options.waitWhenFull = true;  // every frame counts in these checks
        // The callback captures the fixture, so a recorder must not outlive it. Tests hold their
        // recorders in locals, which are gone before the fixture is.
        return std::make_unique<MP4Recorder>(
            width, height, 30.0f, kRate, 2, [this](const std::string& path) { _completed = path; },
            1024000, 3, options);
    }

    // Commits frames at the given slots (in frame durations) and tone blocks
    // covering [0, seconds) on the same clock, in time order.
    void Record(MP4Recorder& recorder, const std::vector<std::int64_t>& slots, double seconds,
                std::int64_t soundStartNanos = 0) {
        // Asks the recorder for the size, so the buffer also matches recorders made with other
        // dimensions.
        auto frame = TwoColourFrame(recorder.GetFrameSize().width, recorder.GetFrameSize().height);
        std::int64_t sample = 0;
        auto end = static_cast<std::int64_t>(seconds * 1e9);
        for (std::int64_t slot : slots) {
            std::int64_t t = slot * kFrameNanos;
            // Each stamp is worked out from the total sample count, so rounding cannot add up.
            // Blocks due at or before the frame go first: with a 20 ms sound start, the frame at 0
            // has none before it, and the frame at 33.3 ms follows the blocks of 20 and 30 ms.
            for (std::int64_t s = soundStartNanos + sample * 1'000'000'000 / kRate;
                 s <= t && s < end; s = soundStartNanos + sample * 1'000'000'000 / kRate) {
                recorder.CommitSamples(ToneBlock(sample), s);
                sample += 480;
            }
            recorder.CommitFrame(frame, t);
        }
        // Sound that falls after the last frame. With slots up to 59 and a 20 ms start, the blocks
        // at 1.97, 1.98 and 1.99 s are still due here.
        for (std::int64_t s = soundStartNanos + sample * 1'000'000'000 / kRate; s < end;
             s = soundStartNanos + sample * 1'000'000'000 / kRate) {
            recorder.CommitSamples(ToneBlock(sample), s);
            sample += 480;
        }
    }

    // The completion arrives through the main-thread queue, as in the app.
    std::string Finish(MP4Recorder& recorder) {
        recorder.FinishWriting();
        // An empty path also ends the wait, since the optional then holds a value; that is how a
        // failed recording is told from one that has not completed yet.
        while (!_completed) {
            engine::MainThreadQueue::Instance().WaitForWork(std::chrono::milliseconds(100));
            engine::MainThreadQueue::Instance().Drain();
        }
        return *_completed;
    }

    std::vector<std::filesystem::path> FilesInFolder() const {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        // With the error code, a folder that does not exist gives an empty list instead of an
        // exception; tests that expect no file depend on this.
        for (const auto& e : std::filesystem::directory_iterator(_dir.Path() / "recordings", ec)) {
            files.push_back(e.path());
        }
        return files;
    }

    testing_support::TempDir _dir;
    // Unset until a completion arrives; an empty string means it arrived without a file.
    std::optional<std::string> _completed;
    engine::LogCapture _log;
};

// The end is excluded: Slots(0, 60) gives 0 to 59, which is 60 frames.
std::vector<std::int64_t> Slots(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> slots;
    for (auto s = from; s < to; ++s) slots.push_back(s);
    return slots;
}

TEST_F(MP4RecorderTest, TwoSecondsPlayAnywhereWithPictureAndSoundTogether) {
    auto recorder = MakeRecorder();
    Record(*recorder, Slots(0, 60), 2.0, 20'000'000);  // the microphone comes in 20 ms late
    std::string path = Finish(*recorder);

    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), _dir.Path() / "recordings");
    // The finished file must be the only one, so no temporary file may stay in the folder.
    EXPECT_THAT(FilesInFolder(), testing::ElementsAre(std::filesystem::path(path)));
    auto probe = ProbeMedia(path);
    ASSERT_TRUE(probe.is_object());
    auto video = StreamsOf(probe, "video");
    auto audio = StreamsOf(probe, "audio");
    ASSERT_EQ(video.size(), 1u);
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(video[0]["codec_name"], "h264");
    EXPECT_EQ(video[0]["width"], kWidth);
    EXPECT_EQ(video[0]["height"], kHeight);
    EXPECT_EQ(video[0]["pix_fmt"], "yuv420p");
    EXPECT_NEAR(ProbeNumber(video[0]["avg_frame_rate"]), 30.0, 0.01);
    EXPECT_EQ(video[0]["nb_read_frames"], "60");
    EXPECT_EQ(audio[0]["codec_name"], "aac");
    EXPECT_EQ(audio[0]["channels"], 2);
    EXPECT_EQ(audio[0]["sample_rate"], "48000");
    const double frame = 1.0 / 30;
    EXPECT_NEAR(ProbeNumber(probe["format"]["duration"]), 2.0, frame);
    // The sound starts 20 ms late, which is within the 33 ms of one frame.
    EXPECT_NEAR(ProbeNumber(video[0]["start_time"]), ProbeNumber(audio[0]["start_time"]), frame);
    EXPECT_NEAR(ProbeNumber(audio[0]["duration"]), ProbeNumber(video[0]["duration"]), frame);

    // The index comes before the media, so playback starts while downloading.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // In MP4, moov is the box holding the index and mdat the one holding the media. A failed find
    // returns the largest value, so the presence of moov is asserted before the positions are
    // compared.
    ASSERT_NE(bytes.find("moov"), std::string::npos);
    EXPECT_LT(bytes.find("moov"), bytes.find("mdat"));

    // Rows arrive bottom-up: the decoded picture must not be upside down.
    auto picture = testing_support::DecodeFirstPicture(path);
    ASSERT_EQ(picture.width, kWidth);
    auto top = picture.Mean(100, 100, 800, 200);
    auto bottom = picture.Mean(100, 500, 800, 200);
    // The tolerance of 12 leaves room for the lossy encoding and the conversion to YUV and back.
    EXPECT_NEAR(top[0], 220, 12);
    EXPECT_NEAR(top[2], 20, 12);
    EXPECT_NEAR(bottom[0], 20, 12);
    EXPECT_NEAR(bottom[2], 220, 12);
}

TEST_F(MP4RecorderTest, TimingFollowsTheClockWithoutRepeatingOrCrowdingFrames) {
    struct Case {
        const char* what;
        std::vector<std::int64_t> nanos;
        int frames;
        double seconds;
    };
    // Slot numbers at first, turned into nanoseconds below. Slots 3 to 5 are missing; the last
    // frame fills slot 7, so the video ends after 8/30 s with five frames.
    std::vector<std::int64_t> late = {0, 1, 2, 6, 7};
    std::vector<std::int64_t> fast;
    // Two frames per slot, the second a quarter of a frame after the first.
    for (int i = 0; i < 60; ++i) fast.push_back(i / 2 * kFrameNanos + i % 2 * kFrameNanos / 4);
    for (auto& n : late) n *= kFrameNanos;
    for (const Case& c : {Case{"late frames leave a gap", late, 5, 8.0 / 30},
                          Case{"twice the rate keeps one per slot", fast, 30, 1.0}}) {
        SCOPED_TRACE(c.what);
        // Without this the second case would probe the file of the first.
        _completed.reset();
        auto recorder = MakeRecorder();
        auto pixels = TwoColourFrame(kWidth, kHeight);
        for (auto t : c.nanos) recorder->CommitFrame(pixels, t);
        std::string path = Finish(*recorder);
        auto probe = ProbeMedia(path);
        ASSERT_TRUE(probe.is_object());
        auto video = StreamsOf(probe, "video");
        ASSERT_EQ(video.size(), 1u);
        EXPECT_EQ(video[0]["nb_read_frames"], std::to_string(c.frames));
        EXPECT_NEAR(ProbeNumber(probe["format"]["duration"]), c.seconds, 1.0 / 30);
        EXPECT_TRUE(StreamsOf(probe, "audio").empty()) << "no samples came, so no sound track";
    }
}

// A stalled microphone that then hands over its backlog at once must not
// push the sound after it late: at any frame rate, a flash and a click made
// at the same moment, and the two tracks' ends, agree within one frame.
TEST_F(MP4RecorderTest, SoundStaysWithThePictureThroughAStalledMicrophone) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    // The microphone is silent from 0.4 to 0.7 s. The 30 blocks captured in that time are all
    // stamped 0.7 s, as is the block really captured then.
    constexpr std::int64_t kStallFrom = 4 * kSecond / 10, kStallTo = 7 * kSecond / 10;
    constexpr std::int64_t kFlash = kSecond;
    for (int frameRate : {24, 30, 60}) {
        SCOPED_TRACE(frameRate);
        _completed.reset();
        MP4RecorderOptions options;
        options.folder = _dir.Path() / "recordings";
        options.waitWhenFull = true;
        MP4Recorder recorder(
            320, 240, static_cast<float>(frameRate), kRate, 2,
            [this](const std::string& path) { _completed = path; }, 512000, 3, options);
        // What reaches the recorder, stamped when it arrives, in arrival order.
        struct Arrival {
            std::int64_t stamp;
            std::int64_t frameTime = -1;  // a picture, or else the block of sound from `sample`
            std::int64_t sample = 0;
        };
        std::vector<Arrival> arrivals;
        for (std::int64_t f = 0; f < 2 * frameRate; ++f) {
            // Leaves sample at its default; a frameTime of 0 or more marks the entry as a picture.
            arrivals.push_back({f * kSecond / frameRate, f * kSecond / frameRate});
        }
        for (std::int64_t sample = 0; sample < 2 * kRate; sample += 480) {
            const std::int64_t captured = sample * kSecond / kRate;
            const bool stalled = captured >= kStallFrom && captured < kStallTo;
            // The stamp tells when the block arrives, while sample still tells where it belongs in
            // the tone. The gap between the two is what the recorder has to cope with.
            arrivals.push_back({stalled ? kStallTo : captured, -1, sample});
        }
        // Must be stable: the backlog blocks share one stamp and have to stay in capture order, or
        // the tone would be scrambled.
        std::stable_sort(arrivals.begin(), arrivals.end(),
                         [](const Arrival& a, const Arrival& b) { return a.stamp < b.stamp; });
        const auto dark = TwoColourFrame(320, 240);
        const std::vector<std::uint8_t> white(dark.size(), 255);
        for (const Arrival& a : arrivals) {
            if (a.frameTime >= 0) {
                // Frame number frameRate falls on exactly 1,000,000,000 ns at 24, 30 and 60 alike,
                // so the comparison picks one frame at each rate.
                recorder.CommitFrame(a.frameTime == kFlash ? white : dark, a.frameTime);
                continue;
            }
            auto block = ToneBlock(a.sample);
            // Brings the tone's peak from 0.5 down to 0.1, well under the 0.5 passed to
            // ReadTimeline, so only the click at 0.9 counts as loud.
            for (auto& v : block) v *= 0.2f;
            // This is sample 48,000, a multiple of 480, so a block starts exactly there. Its first
            // two floats are the left and right channel of that sample.
            if (a.sample == kFlash * kRate / kSecond) block[0] = block[1] = 0.9f;  // the click
            recorder.CommitSamples(block, a.stamp);
        }
        auto timeline = testing_support::ReadTimeline(Finish(recorder), 200.0, 0.5f);
        const double frame = 1.0 / frameRate;
        // Anchors the flash to the real clock. The checks after it compare sound with picture, and
        // would also pass if both were shifted by the same amount.
        EXPECT_NEAR(timeline.firstBrightPicture, 1.0, frame / 2);
        EXPECT_NEAR(timeline.firstLoudSound, timeline.firstBrightPicture, frame);
        EXPECT_NEAR(timeline.soundStart, timeline.pictureStart, frame);
        EXPECT_NEAR(timeline.soundEnd, timeline.pictureEnd, frame);
        EXPECT_NEAR(timeline.pictureEnd, 2.0, frame);
    }
}

TEST_F(MP4RecorderTest, AFullQueueDropsFramesCountsThemAndSaysSoOnce) {
    MP4RecorderOptions options;
    options.folder = _dir.Path() / "recordings";
    // One buffer, and waitWhenFull is not set here, unlike in MakeRecorder, so that a full queue
    // drops frames instead of holding up the caller.
    options.videoQueueFrames = 1;
    MP4Recorder recorder(
        kWidth, kHeight, 30.0f, kRate, 2, [this](const std::string& path) { _completed = path; },
        1024000, 3, options);
    // A commit is a copy of 3 MB; encoding the frame takes many times that,
    // so 100 commits in a row cannot all find the one buffer free.
    auto pixels = TwoColourFrame(kWidth, kHeight);
    for (int i = 0; i < 100; ++i) recorder.CommitFrame(pixels, i * kFrameNanos);
    std::string path = Finish(recorder);
    EXPECT_GT(recorder.FramesDropped(), 0);
    // Every commit must end up in one of the two counters. They are read after Finish, when the
    // accepted frames have been dealt with.
    EXPECT_EQ(recorder.FramesDropped() + recorder.FramesEncoded(), 100);
    auto lines = _log.Lines();
    // The message is expected once however many frames were dropped, so a slow encoder does not
    // flood the log.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "MP4Recorder: the encoder is behind, dropping frames"),
              1);
    auto video = StreamsOf(ProbeMedia(path), "video");
    ASSERT_EQ(video.size(), 1u);
    // Ties the recorder's own counter to the number of frames that can really be decoded from the
    // file.
    EXPECT_EQ(video[0]["nb_read_frames"], std::to_string(recorder.FramesEncoded()));
}

// In yuv420p each colour sample covers two by two pixels, so both sides must be even: 641 by 361
// becomes 640 by 360. GetFrameSize still reports the odd size, and committed frames keep that
// layout.
TEST_F(MP4RecorderTest, OddSizesAreCutToEvenOnes) {
    auto recorder = MakeRecorder(641, 361);
    EXPECT_EQ(recorder->GetFrameSize(), (recorder::FrameSize{641, 361}));
    Record(*recorder, Slots(0, 3), 0.1);
    auto probe = ProbeMedia(Finish(*recorder));
    auto video = StreamsOf(probe, "video");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0]["width"], 640);
    EXPECT_EQ(video[0]["height"], 360);
}

TEST_F(MP4RecorderTest, NothingRecordedOrFailedLeavesNoFileAndAnEmptyPath) {
    {
        auto recorder = MakeRecorder();
        recorder->CommitSamples(ToneBlock(0), 0);  // sound alone makes no video
        EXPECT_EQ(Finish(*recorder), "");
        EXPECT_TRUE(_log.Contains("MP4Recorder: no frame was recorded, no file written"));
        EXPECT_TRUE(FilesInFolder().empty());
    }
    {
        // The folder cannot be made: a file stands where it should be.
        std::ofstream(_dir.Path() / "blocked") << "x";
        // The first part left an empty path here, which would end the next Finish at once, before
        // this recorder had reported anything.
        _completed.reset();
        MP4RecorderOptions options;
        options.folder = _dir.Path() / "blocked" / "recordings";
        MP4Recorder recorder(
            kWidth, kHeight, 30.0f, kRate, 2,
            [this](const std::string& path) { _completed = path; }, 1024000, 3, options);
        // Committing to a recorder that cannot write must not throw or block; the failure shows in
        // the empty path and the log.
        Record(recorder, Slots(0, 3), 0.1);
        EXPECT_EQ(Finish(recorder), "");
        auto lines = _log.Lines();
        EXPECT_THAT(lines,
                    testing::Contains(testing::StartsWith("MP4Recorder: recording failed: ")));
    }
}

TEST_F(MP4RecorderTest, AbandonedRecordingLeavesNoFileAndNoCompletion) {
    auto recorder = MakeRecorder();
    Record(*recorder, Slots(0, 10), 0.3);
    recorder.reset();
    // Runs whatever might have been queued; without it a completion still waiting there would go
    // unnoticed by the next check.
    engine::MainThreadQueue::Instance().Drain();
    EXPECT_FALSE(_completed.has_value());
    EXPECT_TRUE(FilesInFolder().empty());
}

TEST_F(MP4RecorderTest, RecordingsOfTheSameSecondGetTheirOwnNames) {
    auto first = MakeRecorder();
    auto second = MakeRecorder();
    // Both recorders are alive and fed before either is finished, so their names may come from the
    // same second and must still differ.
    Record(*first, Slots(0, 2), 0.05);
    Record(*second, Slots(0, 2), 0.05);
    std::string a = Finish(*first);
    // Both callbacks write to this field, so a is copied out first and the field cleared before
    // the second wait.
    _completed.reset();
    std::string b = Finish(*second);
    EXPECT_NE(a, b);
    // Two files on disk show that the second recording did not overwrite the first.
    EXPECT_EQ(FilesInFolder().size(), 2u);
}

}  // namespace
