/*
 * Checks the renderer's life cycle: starting headless, stopping and starting again with the same
 * scene objects, and drawing in a real window. The renderer is shared by the whole process, so
 * these tests stop and start what others also use. The fixture's SetUp brings the headless one
 * back for later tests, and the window test handles its own start and stop.
 */
#include "platform/engine/render/renderer.h"

#include <gmock/gmock.h>

#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/screen_capture.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

using RendererTest = RenderTest;

TEST_F(RendererTest, HeadlessContextIsTheSoftwareRasteriserWithGles3) {
    EXPECT_THAT(Renderer::Description(), ::testing::HasSubstr("OpenGL ES 3"));
    EXPECT_FALSE(Renderer::IsWindow());
}

TEST_F(RendererTest, AfterARestartTexturesMeshesAndTargetsAreMadeAgain) {
    Screen::SetPanel(32, 32, 160);
    auto* camera = MakeCamera("Camera");
    auto* quad = scene.CreateObject("Quad")->AddComponent<MeshRenderer>();
    quad->SetMesh(Mesh::Quad(4, 4));
    Material material;
    material.SetMainTexture(Texture2D::FromPixels(1, 1, {0, 255, 0, 255}));
    quad->SetMaterial(material);
    // With its only camera aimed elsewhere, the screen has nothing to draw it. Clearing the target
    // below brings the camera back to the screen.
    camera->SetTargetTexture(RenderTexture::GetTemporary({32, 32}));
    EXPECT_PIXEL(ScreenCapture::CaptureScreenshotAsTexture(), 16, 16, 0, 0, 0, 255)
        << "a camera aimed at a target leaves the screen black";
    camera->SetTargetTexture({});
    EXPECT_PIXEL(ScreenCapture::CaptureScreenshotAsTexture(), 16, 16, 0, 255, 0, 255);

    Renderer::Stop();
    EXPECT_FALSE(Renderer::IsStarted());
    // Without a renderer a capture gives an empty texture, and Render logs a message and returns,
    // so neither call ends the test.
    EXPECT_FALSE(ScreenCapture::CaptureScreenshotAsTexture());
    camera->Render();
    EXPECT_TRUE(scene.Log().Contains("Camera.Render: the renderer is not started"));

    ASSERT_TRUE(Renderer::StartHeadless());
    // The scene was not touched in between. Green here means that the mesh and the texture were
    // set up again from what the objects still hold.
    EXPECT_PIXEL(ScreenCapture::CaptureScreenshotAsTexture(), 16, 16, 0, 255, 0, 255);
}

TEST_F(RendererTest, ScreenshotToAFolderThatIsMissingFailsWithTheReason) {
    std::string error;
    EXPECT_FALSE(ScreenCapture::CaptureScreenshot("/nonexistent/folder/shot.png", &error));
    EXPECT_FALSE(error.empty());
}

// Needs a display (xvfb-run gives one); skipped without.
TEST(RendererWindowTest, WindowDrawsTheScreenEveryFrameAndReadsItBack) {
    testing_support::TestScene scene;
    // An earlier test may have left the headless renderer running, so it is stopped before the
    // window is asked for.
    Renderer::Stop();
    std::string error;
    if (!Renderer::StartWindow("Quillora", 64, 48, &error)) {
        GTEST_SKIP() << "no window here: " << error;
    }
    EXPECT_TRUE(Renderer::IsWindow());
    auto* camera = scene.CreateObject("Camera")->AddComponent<Camera>();
    camera->SetBackgroundColor({1, 0, 0, 1});
    // No Render call is made here: running frames is what draws to the window.
    scene.RunFrames(2);  // drawn and shown by the frame loop
    auto shot = ScreenCapture::CaptureScreenshotAsTexture();
    // No panel size is set, so the width of 64 comes from the window.
    ASSERT_EQ(shot.Width(), 64);
    EXPECT_PIXEL(shot, 32, 24, 255, 0, 0, 255);
    // Leaves no window behind, so that the next fixture starts headless from a stopped renderer.
    Renderer::Stop();
}

}  // namespace
}  // namespace engine::testing
