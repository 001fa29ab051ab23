#include "platform/engine/render/text_mesh.h"

#include "platform/engine/render/screen_capture.h"

#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

using TextMeshTest = RenderTest;

// Columns of a frame that hold a dark pixel in row `y`.
std::vector<int> InkColumns(const Texture2D& frame, int y) {
    std::vector<int> columns;
    for (int x = 0; x < frame.Width(); ++x) {
        if (PixelAt(frame, x, y)[0] < 100) columns.push_back(x);
    }
    return columns;
}

TEST_F(TextMeshTest, TitleDrawsAroundItsOriginByItsAnchorAndFollowsItsText) {
    Screen::SetPanel(96, 128, 160);
    auto* camera = MakeCamera("Camera");
    camera->SetBackgroundColor(Color::White());
    auto* title = scene.CreateObject("Title")->AddComponent<TextMesh>();
    title->SetText("ΑΒΓ");
    title->SetSize(0.4f);
    title->SetColor(Color::Black());

    auto frame = ScreenCapture::CaptureScreenshotAsTexture();
    auto ink = InkColumns(frame, 64);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR((ink.front() + ink.back()) / 2.0, 48, 3);  // centred on the origin
    ExpectMatchesReference(frame, "text_mesh");

    // Anchored by its left edge, the text starts at the origin.
    title->SetAnchor(TextAnchor::MiddleLeft);
    frame = ScreenCapture::CaptureScreenshotAsTexture();
    ink = InkColumns(frame, 64);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.front(), 48, 3);

    title->SetText("");
    frame = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_TRUE(InkColumns(frame, 64).empty());
}

}  // namespace
}  // namespace engine::testing
