/*
 * Renders the simulated room without a window and checks the camera picture by its pixels. The
 * first test projects known room points to the screen and compares colours there with the plane
 * grid hidden and shown. The second compares whole pictures over time, telling the camera image,
 * which stays the same for a still device, from the screen, where grain moves over it. Both rely
 * on the fixture's rig, and they advance time only by running frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ar/ar_plane.h"
#include "platform/ar/simulated_room.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/screen_capture.h"
#include "tests/support/ar/ar_rig.h"

namespace {

using ar::SimulatedRoom;

struct Rgb {
    int r, g, b;
};

// Screen points count y from the bottom and pixel rows from the top: on an 800-pixel-high picture,
// y 0 is row 799. A point off the screen fails the test but is clamped, so the read stays inside
// the buffer.
Rgb PixelAt(const engine::Texture2D& texture, glm::vec2 point) {
    int x = static_cast<int>(point.x);
    int row = texture.Height() - 1 - static_cast<int>(point.y);
    EXPECT_TRUE(x >= 0 && x < texture.Width() && row >= 0 && row < texture.Height())
        << point.x << "," << point.y << " is off the screen";
    x = std::clamp(x, 0, texture.Width() - 1);
    row = std::clamp(row, 0, texture.Height() - 1);
    auto p = texture.Pixels().subspan((static_cast<std::size_t>(row) * texture.Width() + x) * 4, 4);
    return {p[0], p[1], p[2]};
}

// The mean is taken over all bytes, alpha included, on a scale of 0 to 255; 0.0 means the pictures
// are identical. The loop runs over the first picture's size, so the second must be at least as
// large.
double MeanDifference(const engine::Texture2D& a, const engine::Texture2D& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.Pixels().size(); ++i)
        sum += std::abs(a.Pixels()[i] - b.Pixels()[i]);
    return sum / static_cast<double>(a.Pixels().size());
}

std::filesystem::path OutputFolder() {
    const char* tmp = std::getenv("QUILLORA_TEST_TMP");
    auto folder = std::filesystem::path(tmp ? tmp : "/tmp") / "ar";
    std::filesystem::create_directories(folder);
    return folder;
}

class CameraImageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        // A failure here keeps the test body from running. The scene and rig are members and
        // already built by now, but no frame has run yet.
        ASSERT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
    }

    engine::Texture2D CameraImage() const {
        const engine::RenderTexture& image = rig.cameraManager->CameraImage();
        // The read takes its pixels from the active target, so the camera's image is made active
        // for it and released afterwards. The result is a separate picture that later frames leave
        // alone.
        engine::RenderTexture::SetActive(image);
        auto pixels = engine::Texture2D::Blank(image.Width(), image.Height());
        pixels.ReadPixels({0, 0, image.Width(), image.Height()}, 0, 0);
        engine::RenderTexture::SetActive({});
        return pixels;
    }

    glm::vec2 OnScreen(glm::vec3 roomPoint) const {
        auto point = rig.ScreenPointOf(roomPoint);
        EXPECT_TRUE(point.has_value());
        // A point that cannot be projected marks the test failed and goes on with the corner (0,
        // 0).
        return point.value_or(glm::vec2(0.0f));
    }

    // Declared before the rig, which is built with it.
    testing_support::TestScene scene;
    testing_support::ArRig rig{scene};
};

TEST_F(CameraImageTest, TableSeenThroughTheCameraWithItsPlaneGridOverIt) {
    // Found at 1.5 s, grown for a second; pictures only for the last frames, to keep it quick.
    rig.cameraManager->SetEnabled(false);
    // With the 2 frames below this makes 150, or 2.5 s at 60 frames a second.
    scene.RunFrames(148);
    rig.cameraManager->SetEnabled(true);
    scene.RunFrames(2);
    ASSERT_EQ(rig.planes->Trackables().size(), 1u);
    engine::Object* grid = rig.planes->Trackables()[0]->GetObject();

    // No frame runs between the two captures. The grain changes from frame to frame, so one in
    // between would break the exact comparison of the wall pixel at the end.
    grid->SetActive(false);
    engine::Texture2D bare = engine::ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(OutputFolder() / "table.png"));
    grid->SetActive(true);
    engine::Texture2D withGrid = engine::ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_TRUE(engine::ScreenCapture::CaptureScreenshot(OutputFolder() / "table_grid.png"));
    ASSERT_EQ(bare.Width(), 1777);
    ASSERT_EQ(bare.Height(), 800);

    // The picture lines up with the rays: wood at the table's middle, the red rug under it.
    glm::vec3 table = SimulatedRoom::Default().TableCentre();
    Rgb wood = PixelAt(bare, OnScreen(table));
    EXPECT_GT(wood.r, wood.g + 15);
    EXPECT_GT(wood.g, wood.b + 10);
    Rgb rug = PixelAt(bare, OnScreen({0.3f, 0.006f, -0.4f}));  // under the table
    EXPECT_GT(rug.r, 2 * rug.g);

    // The grid brightens the plane and nothing else.
    Rgb lit = PixelAt(withGrid, OnScreen(table + glm::vec3(0.05f, 0.0f, 0.05f)));
    Rgb under = PixelAt(bare, OnScreen(table + glm::vec3(0.05f, 0.0f, 0.05f)));
    // The sum of three channels must rise by more than 30, about 10 for each.
    EXPECT_GT(lit.r + lit.g + lit.b, under.r + under.g + under.b + 30);
    glm::vec2 wall = OnScreen({-0.9f, 0.6f, -2.0f});
    Rgb wallBare = PixelAt(bare, wall);
    Rgb wallGrid = PixelAt(withGrid, wall);
    EXPECT_EQ(wallBare.r + wallBare.g + wallBare.b, wallGrid.r + wallGrid.g + wallGrid.b);
}

TEST_F(
    CameraImageTest,
    PictureIsWhatTheScreenShowsUnderLiveGrainDrawnOnlyWhenTheDeviceMovesAndFrozenByTrackingLoss) {
    scene.RunFrames(2);
    ASSERT_TRUE(rig.cameraManager->CameraImage());
    // What the 1777 x 800 screen shows of the 1280 x 720 camera image.
    EXPECT_EQ(rig.cameraManager->CameraImage().Width(), 1280);
    // The full width is kept and the height cut to the screen's shape: 1280 * 800 / 1777 is about
    // 576.
    EXPECT_EQ(rig.cameraManager->CameraImage().Height(), 576);
    engine::Texture2D first = CameraImage();
    engine::Texture2D firstScreen = engine::ScreenCapture::CaptureScreenshotAsTexture();
    scene.RunFrames(1);
    EXPECT_EQ(MeanDifference(first, CameraImage()), 0.0) << "the grain is not in the picture";
    double grain = MeanDifference(firstScreen, engine::ScreenCapture::CaptureScreenshotAsTexture());
    EXPECT_GT(grain, 0.0) << "a still device still sees sensor grain";
    EXPECT_LT(grain, 4.0);
    // Read after the captures above, so that only the three frames below can change the count.
    const long drawCalls = engine::Renderer::DrawCalls();
    scene.RunFrames(3);
    EXPECT_EQ(engine::Renderer::DrawCalls(), drawCalls) << "a still device's room is drawn again";

    ar::SimulatedDevice::SetTrackingLost(true);
    // The new pose is set while tracking is lost, so the picture must stay the old one for all ten
    // frames. It is not set again: one frame after tracking returns, this same pose must show.
    ar::SimulatedDevice::SetPose(ar::Pose::LookAt({1.0f, 1.5f, 1.0f}, {-2.0f, 1.0f, -2.0f}));
    scene.RunFrames(10);
    EXPECT_EQ(MeanDifference(first, CameraImage()), 0.0);
    ar::SimulatedDevice::SetTrackingLost(false);
    scene.RunFrames(1);
    EXPECT_GT(MeanDifference(first, CameraImage()), 10.0) << "now looking at another corner";
}

}  // namespace
