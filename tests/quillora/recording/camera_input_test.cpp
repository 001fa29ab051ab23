/*
 * Renders cameras into video-sized frames and checks the pixels that reach a fake recorder. An
 * input is built from a recorder, a clock and a list of cameras; it works out its render size from
 * the current screen, then commits frames as the scene runs until it is disposed. The screen must
 * therefore be set before the input is made. Cameras clear to one flat colour, so a single pixel
 * tells which camera, or which black border, covers that spot.
 */
#include "quillora/recording/camera_input_v2.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/render/renderer.h"
#include "platform/engine/screen.h"
#include "quillora/recording/camera_resize_input.h"
#include "tests/quillora/recording/recording_fakes.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using testing_support::FakeRecorder;

constexpr engine::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

class CameraInputTest : public ::testing::Test {
  protected:
    CameraInputTest() {
        std::string error;
        // EXPECT is used because ASSERT returns from the function it stands in, which a
        // constructor does not allow.
        EXPECT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
        UseScreen(2400, 1080);
    }
    ~CameraInputTest() override { engine::Screen::Reset(); }

    // The panel is always described short side first, and the orientation turns it: 2400 x 1080
    // becomes a 1080 x 2400 panel held in landscape. A square screen counts as landscape.
    static void UseScreen(int width, int height) {
        engine::Screen::SetPanel(std::min(width, height), std::max(width, height), 420);
        engine::Screen::SetOrientation(width >= height ? engine::ScreenOrientation::LandscapeLeft
                                                       : engine::ScreenOrientation::Portrait);
    }

    engine::Camera* MakeCamera(const char* name, engine::Color color) {
        auto* camera = scene.CreateObject(name)->AddComponent<engine::Camera>();
        camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(color);
        return camera;
    }

    std::shared_ptr<FakeRecorder> MakeRecorder(int width = 1000, int height = 800) {
        return std::make_shared<FakeRecorder>(recorder::FrameSize{width, height}, nullptr);
    }

    // A pixel of a committed frame, counted from the top-left of the picture.
    static const std::uint8_t* PixelAt(const FakeRecorder::Frame& frame, int width, int height,
                                       int x, int yFromTop) {
        // For a height of 800, the top line (0) is stored as row 799. Each pixel takes four bytes,
        // with red first and blue third.
        int row = height - 1 - yFromTop;  // frames are stored bottom-up
        return &frame.pixels[(static_cast<std::size_t>(row) * width + x) * 4];
    }

    testing_support::TestScene scene;
    std::shared_ptr<testing_support::StepClock> clock =
        std::make_shared<testing_support::StepClock>();
};

// The render height is the video's 800, and the width follows the screen: 800 * 2400 / 1080 gives
// 1777. Half the surplus, (1777 - 1000) / 2, is the 388 columns cut at each side. On the square
// screen the width is 800, so (1000 - 800) / 2 leaves 100 black columns at each side.
TEST_F(CameraInputTest, RendersAtTheVideoHeightAndCutsTheMiddleOrCentresANarrowScreen) {
    struct Case {
        int screenWidth, screenHeight;
        int renderWidth, deltaWidth;
        bool blackBorders;
    } cases[] = {
        {2400, 1080, 1777, 388, false},  // a phone held sideways
        {1000, 800, 1000, 0, false},     // exactly the video's shape: nothing cut
        {800, 800, 800, 100, true},      // narrower than the video: centred on black
    };
    engine::Camera* camera = MakeCamera("Main", kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        UseScreen(c.screenWidth, c.screenHeight);
        auto recorder = MakeRecorder();
        CameraInputv2 input(recorder, clock, {camera});
        EXPECT_EQ(input.DeltaWidth(), c.deltaWidth);
        EXPECT_EQ(input.FrameDescriptor().width, c.renderWidth);
        EXPECT_EQ(input.FrameDescriptor().height, 800);
        EXPECT_EQ(input.FrameDescriptor().depthBits, 24);
        scene.RunFrames(1);
        ASSERT_EQ(recorder->frames.size(), 1u);
        const auto& frame = recorder->frames[0];
        ASSERT_EQ(frame.pixels.size(), 1000u * 800 * 4);
        EXPECT_EQ(PixelAt(frame, 1000, 800, 500, 400)[0], 255);
        // Columns 0 and 999 are the outermost ones, so they are black exactly when the picture is
        // narrower than the video.
        EXPECT_EQ(PixelAt(frame, 1000, 800, 0, 400)[0], c.blackBorders ? 0 : 255);
        EXPECT_EQ(PixelAt(frame, 1000, 800, 999, 400)[0], c.blackBorders ? 0 : 255);
        // The cases share one camera, so each input has to let go of it before the next is
        // attached.
        input.Dispose();
    }
}

// Here the width is fixed at 1000 and the height follows. The tall screen gives 1600 rows, of
// which (1600 - 800) / 2 = 400 are cut at either end. For the wide one, the rounded aspect ratio
// puts the quotient just below 450, so it truncates to 449, and (800 - 449) / 2 leaves a black
// band of 175 rows.
TEST_F(CameraInputTest, ResizeInputFitsTheWidthAndCutsOrCentresTheHeight) {
    struct Case {
        int screenWidth, screenHeight;
        int renderHeight, deltaHeight;
        bool blackBorders;
    } cases[] = {
        {1000, 1600, 1600, 400, false},  // taller than the video: the middle rows
        {2400, 1080, 449, 175, true},    // wider: centred on black (1000 / 2.2222223f)
    };
    engine::Camera* camera = MakeCamera("Main", kRed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight));
        UseScreen(c.screenWidth, c.screenHeight);
        auto recorder = MakeRecorder();
        CameraResizeInput input(recorder, clock, {camera});
        EXPECT_EQ(input.deltaHeight, c.deltaHeight);
        EXPECT_EQ(input.FrameDescriptor().width, 1000);
        EXPECT_EQ(input.FrameDescriptor().height, c.renderHeight);
        scene.RunFrames(1);
        ASSERT_EQ(recorder->frames.size(), 1u);
        const auto& frame = recorder->frames[0];
        EXPECT_EQ(PixelAt(frame, 1000, 800, 500, 400)[0], 255);
        // The top and bottom rows are tested this time, as the borders lie above and below the
        // picture.
        EXPECT_EQ(PixelAt(frame, 1000, 800, 500, 0)[0], c.blackBorders ? 0 : 255);
        EXPECT_EQ(PixelAt(frame, 1000, 800, 500, 799)[0], c.blackBorders ? 0 : 255);
        input.Dispose();
    }
}

TEST_F(CameraInputTest, LaterCamerasDrawOverEarlierOnesAndKeepTheirOwnTargets) {
    engine::Camera* main = MakeCamera("Main", kRed);
    engine::Camera* watermark = MakeCamera("Watermark", kBlue);
    auto recorder = MakeRecorder(100, 80);
    // The same shape as the 100 x 80 video, so nothing is cut and no border can be taken for a
    // camera's colour.
    UseScreen(1000, 800);
    // List order is drawing order: the blue camera comes second and covers the red one completely.
    CameraInputv2 input(recorder, clock, {main, watermark});
    // The input hooks into a camera through this component on its object, and Dispose takes it off
    // again.
    EXPECT_NE(main->GetObject()->GetComponent<CameraInputAttachment>(), nullptr);
    scene.RunFrames(1);
    ASSERT_EQ(recorder->frames.size(), 1u);
    const std::uint8_t* pixel = PixelAt(recorder->frames[0], 100, 80, 50, 40);
    EXPECT_EQ(pixel[0], 0);
    EXPECT_EQ(pixel[2], 255);
    // The cameras had no target before, and they have none after the frame: the input's own render
    // target is not left on them.
    EXPECT_FALSE(main->TargetTexture());
    EXPECT_FALSE(watermark->TargetTexture());

    input.Dispose();
    scene.RunFrames(2);
    EXPECT_EQ(recorder->frames.size(), 1u) << "nothing after Dispose";
    EXPECT_EQ(main->GetObject()->GetComponent<CameraInputAttachment>(), nullptr);
}

TEST_F(CameraInputTest, SkippedFramesAndTimesFromTheClockAndFromFrameTime) {
    engine::Camera* camera = MakeCamera("Main", kRed);
    auto recorder = MakeRecorder(100, 80);
    CameraInputv2 input(recorder, clock, {camera});
    // Two source frames are left out after each captured one, so every third is committed.
    input.frameSkip = 2;
    std::vector<float> recorded;
    for (int i = 0; i < 7; ++i) {
        scene.RunFrames(1);
        // Read after every frame, skipped ones included, to show that the value holds still
        // between captures.
        recorded.push_back(input.secondRecorded);
    }
    // Frames 0, 3 and 6 of the source are captured (the first is frame 0 of
    // the scene, at 60 frames per second).
    ASSERT_EQ(recorder->frames.size(), 3u);
    EXPECT_EQ(recorder->frames[0].frameCount, 0);
    EXPECT_EQ(recorder->frames[1].frameCount, 3);
    EXPECT_EQ(recorder->frames[2].frameCount, 6);
    // This is the second read although it is the fourth source frame, so skipped frames do not
    // read the clock.
    EXPECT_EQ(recorder->frames[1].timestamp, 2'000'000) << "the clock's second read";
    // Recorded time follows frame time, not the clock: 3 / 60 = 0.05 at the second capture and 6 /
    // 60 = 0.1 at the third.
    std::vector<float> expected = {0, 0, 0, 0.05f, 0.05f, 0.05f, 0.1f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(recorded[i], expected[i], 1e-5);
}

}  // namespace
}  // namespace quillora
