#include "scenes/recording_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/renderer.h"
#include "quillora/recording/audio_mic_input.h"
#include "quillora/recording/recording_controller.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

TEST_F(MainSceneTest, TheWatermarkDrawsTheAppsNameInTheVideosCornerAndOnlyThere) {
    std::string error;
    ASSERT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
    engine::SceneManager::LoadScene(kMainSceneName);
    scene.RunFrames(1);
    ASSERT_NE(RecordingController::Instance(), nullptr);
    ASSERT_NE(AudioMicInput::Instance(), nullptr);
    engine::Camera* watermark = RecordingController::Instance()->_watermarkCamera.Lock();
    ASSERT_NE(watermark, nullptr);
    EXPECT_FALSE(watermark->GetObject()->ActiveSelf()) << "active only while recording";
    EXPECT_FALSE(watermark->Enabled()) << "never drawn on the screen by itself";

    // The AR view stands in as a grey camera that leaves the watermark's layer out.
    auto* view = scene.CreateObject("View")->AddComponent<engine::Camera>();
    view->SetBackgroundColor({0.3f, 0.3f, 0.3f, 1.0f});
    // One bit per layer: with the watermark's bit cleared, that layer can reach the frame only
    // through the watermark camera.
    view->SetCullingMask(~(1u << kWatermarkLayer));
    watermark->GetObject()->SetActive(true);
    auto target = engine::RenderTexture::GetTemporary({1000, 800, false, 24});
    for (engine::Camera* camera : {view, watermark}) {
        camera->SetTargetTexture(target);
        camera->Render();
        camera->SetTargetTexture({});
    }
    engine::RenderTexture::SetActive(target);
    auto frame = engine::Texture2D::Blank(1000, 800);
    // ReadPixels copies from the active render texture, so the target is made active first and
    // released only after the copy.
    frame.ReadPixels({0, 0, 1000, 800}, 0, 0);
    engine::RenderTexture::SetActive({});
    engine::RenderTexture::ReleaseTemporary(target);
    std::ofstream(testing::TempDir() + "watermark.jpg", std::ios::binary) << [&] {
        auto jpg = frame.EncodeToJPG(90);
        return std::string(jpg.begin(), jpg.end());
    }();

    // Highest red value in a half-open rectangle. Rows are 1000 pixels of 4 bytes: pixel (700,
    // 690) starts at (690 * 1000 + 700) * 4 = 2762800.
    auto brightest = [&](int x0, int y0, int x1, int y1) {
        int best = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                best = std::max<int>(best, frame.Pixels()[(y * 1000 + x) * 4]);
        }
        return best;
    };
    EXPECT_GT(brightest(700, 690, 990, 790), 200) << "the name, lower right";
    // The grey background is about 0.3 * 255 = 76.5, just under this limit.
    EXPECT_LT(brightest(0, 0, 1000, 600), 90) << "nothing over the rest of the view";
}

}  // namespace
}  // namespace quillora::scenes
