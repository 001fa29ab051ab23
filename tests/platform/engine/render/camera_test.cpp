/*
 * Renders small scenes through Camera and compares single pixels, and in some tests the whole
 * frame, with expected colours. MakeQuad puts a flat quad into the scene, and Shoot draws one
 * camera into a temporary target and copies it into a texture that can be read. The test with two
 * cameras takes a screenshot instead, because there both draw to the screen. Colours are chosen so
 * that a wrong draw order, depth test, layer or shader variant changes a sampled pixel.
 */
#include "platform/engine/render/camera.h"

#include <gmock/gmock.h>

#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/render_texture.h"
#include "platform/engine/render/screen_capture.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

// 2 x 2 texels, rows from the top: red green / blue white.
Texture2D Checker() {
    auto texture = Texture2D::FromPixels(
        2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    // Point filtering keeps each quarter one pure colour; blending between texels would shift the
    // sampled values.
    texture.SetFilter(FilterMode::Point);
    return texture;
}

class CameraTest : public RenderTest {
  protected:
    // The quad is centred on position. At the default size of 2 it leaves a rim of background in
    // the square view, which the first test samples at (1, 1).
    MeshRenderer* MakeQuad(std::string name, Material material, glm::vec3 position = {0, 0, 0},
                           float size = 2.0f) {
        auto* object = scene.CreateObject(std::move(name));
        object->GetTransform()->SetPosition(position);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetMesh(Mesh::Quad(size, size));
        renderer->SetMaterial(std::move(material));
        return renderer;
    }

    static Material Plain(Color color, BlendMode blend = BlendMode::Opaque) {
        Material material;
        material.SetColor(color);
        material.SetBlend(blend);
        return material;
    }

    // Renders `camera` into a fresh target and reads it back whole.
    static Texture2D Shoot(Camera& camera, int width = 64, int height = 64) {
        auto target = RenderTexture::GetTemporary({width, height});
        camera.SetTargetTexture(target);
        camera.Render();
        // ReadPixels copies from the active target, so the target is made active first and let go
        // again before it is released.
        RenderTexture::SetActive(target);
        auto frame = Texture2D::Blank(width, height);
        frame.ReadPixels({0, 0, width, height}, 0, 0);
        RenderTexture::SetActive({});
        RenderTexture::ReleaseTemporary(target);
        return frame;
    }
};

TEST_F(CameraTest, TexturedQuadShowsItsTextureUprightAndTheClearColourAround) {
    auto* camera = MakeCamera("Camera");
    camera->SetBackgroundColor(kGrey);
    Material material;
    material.SetMainTexture(Checker());
    MakeQuad("Quad", material);

    auto frame = Shoot(*camera);
    // The samples lie at 16 and 48, the middle of each half of 64 pixels, well away from the edges
    // between texels. Y counts from the bottom here, so the upper row of texels is found at 48.
    EXPECT_PIXEL(frame, 16, 48, 255, 0, 0, 255);  // the texture's top-left texel
    EXPECT_PIXEL(frame, 48, 48, 0, 255, 0, 255);
    EXPECT_PIXEL(frame, 16, 16, 0, 0, 255, 255);
    EXPECT_PIXEL(frame, 48, 16, 255, 255, 255, 255);
    EXPECT_PIXEL(frame, 1, 1, 128, 128, 128, 255);
    ExpectMatchesReference(frame, "textured_quad");
}

TEST_F(CameraTest, AlphaBlendedMaterialDrawsOverTheOpaqueOnesBehindItWhateverTheOrder) {
    auto* camera = MakeCamera("Camera");
    // The veil is made first although it lies in front. Drawn in that order it would blend with
    // the clear colour; blended over the red wall, half blue gives about (128, 0, 127).
    MakeQuad("Veil", Plain(kBlue.WithAlpha(0.5f), BlendMode::AlphaBlended), {0, 0, 0}, 1.0f);
    MakeQuad("Wall", Plain(kRed), {0, 0, -1}, 4.0f);

    auto frame = Shoot(*camera);
    EXPECT_PIXEL(frame, 32, 32, 128, 0, 127, 255);
    // Outside the smaller veil the wall shows its plain red.
    EXPECT_PIXEL(frame, 2, 2, 255, 0, 0, 255);
    ExpectMatchesReference(frame, "alpha_faded");
}

TEST_F(CameraTest, OpaqueMaterialsHideWhatIsBehindThemByDepth) {
    auto* camera = MakeCamera("Camera");
    // The near quad is made first, so painting in order of creation without a depth test would
    // leave the centre red.
    MakeQuad("Near", Plain(kGreen), {0, 0, 0}, 1.0f);
    MakeQuad("Far", Plain(kRed), {0, 0, -1}, 4.0f);

    auto frame = Shoot(*camera);
    EXPECT_PIXEL(frame, 32, 32, 0, 255, 0, 255);
}

TEST_F(CameraTest, TwoScreenCamerasDrawByDepthEachOnlyItsCullingLayers) {
    Screen::SetPanel(48, 64, 160);
    // Made first but drawn second: depth decides.
    auto* overlay = MakeCamera("Overlay");
    overlay->SetDepth(1);
    overlay->SetClearFlags(CameraClearFlags::DepthOnly);
    // The mask has one bit for each layer: bit 5 admits the badge, which is moved to layer 5
    // below, and bit 0 of the world camera admits the floor on the default layer.
    overlay->SetCullingMask(1u << 5);
    auto* world = MakeCamera("World");
    world->SetBackgroundColor(kGrey);
    world->SetCullingMask(1u << 0);

    MakeQuad("Floor", Plain(kRed), {0, 0, -1}, 1.0f);
    auto* badge = MakeQuad("Badge", Plain(kGreen), {0.6f, 0, 0}, 0.5f);
    badge->GetObject()->SetLayer(5);

    EXPECT_EQ(Camera::Main(), world);
    // Neither camera has a target texture, so both draw to the screen that is captured here.
    auto frame = ScreenCapture::CaptureScreenshotAsTexture();
    ASSERT_EQ(frame.Width(), 48);
    EXPECT_PIXEL(frame, 24, 32, 255, 0, 0, 255);    // the world camera's floor
    EXPECT_PIXEL(frame, 40, 32, 0, 255, 0, 255);    // the overlay's badge on top
    EXPECT_PIXEL(frame, 2, 2, 128, 128, 128, 255);  // the overlay cleared only depth
    ExpectMatchesReference(frame, "two_cameras");

    // A culling mask without the floor's layer leaves it out.
    world->SetCullingMask(1u << 3);
    frame = ScreenCapture::CaptureScreenshotAsTexture();
    EXPECT_PIXEL(frame, 24, 32, 128, 128, 128, 255);
}

TEST_F(CameraTest, BackgroundMaterialCoversTheViewBeforeTheScene) {
    auto* camera = MakeCamera("Camera");
    Material feed;
    feed.SetMainTexture(Checker());
    camera->SetBackground(feed);
    MakeQuad("Quad", Plain(kGreen), {0, 0, 0}, 0.5f);

    auto frame = Shoot(*camera);
    // Two pixels from opposite corners, where a quad of size 2 would not reach, so the background
    // has to fill the view itself. The centre then shows that it does not hide the scene.
    EXPECT_PIXEL(frame, 2, 61, 255, 0, 0, 255);
    EXPECT_PIXEL(frame, 61, 2, 255, 255, 255, 255);
    EXPECT_PIXEL(frame, 32, 32, 0, 255, 0, 255);
}

TEST_F(CameraTest, ADrawnRectLimitsTheBackgroundAndTheSceneToItAndOnlyForItsCamera) {
    // One lasting target for all renders: the second must find the red pixels of the first around
    // its rect.
    auto target = RenderTexture::Create({64, 64});
    auto* camera = MakeCamera("Camera");
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor(kRed);
    camera->Render();
    Material feed;
    feed.SetMainTexture(Checker());
    camera->SetBackground(feed);
    MakeQuad("Quad", Plain(kGreen), {0, 0, 0}, 0.5f);
    // Starting at 8 and 40 wide, the rect covers columns 8 to 47. The checks at 7 and 48 are
    // therefore the first pixels outside it.
    camera->SetDrawnRect(RectInt{8, 8, 40, 40});  // from the bottom-left
    camera->Render();
    auto read = [&] {
        RenderTexture::SetActive(target);
        auto frame = Texture2D::Blank(64, 64);
        frame.ReadPixels({0, 0, 64, 64}, 0, 0);
        RenderTexture::SetActive({});
        return frame;
    };
    auto frame = read();                         // rows from the top
    EXPECT_PIXEL(frame, 8, 16, 0, 0, 255, 255);  // the background's upper corners inside
    EXPECT_PIXEL(frame, 47, 16, 255, 255, 255, 255);
    EXPECT_PIXEL(frame, 32, 32, 0, 255, 0, 255);  // the scene
    EXPECT_PIXEL(frame, 7, 16, 255, 0, 0, 255);   // the first render around it
    EXPECT_PIXEL(frame, 48, 16, 255, 0, 0, 255);
    EXPECT_PIXEL(frame, 32, 56, 255, 0, 0, 255);

    // Without it the next render covers everything again.
    camera->SetDrawnRect(std::nullopt);
    // With the background material gone, the camera's own colour fills the view again.
    camera->SetBackground(std::nullopt);
    camera->SetBackgroundColor(kGrey);
    camera->Render();
    EXPECT_PIXEL(read(), 2, 2, 128, 128, 128, 255);
}

TEST_F(CameraTest, EachProgramVariantDrawsItsFeaturesAndAChangedKeywordSwitchesIt) {
    // Light 0.6 + 0.4 * facing: 0.773 on a quad facing +z. Grain: white at half alpha.
    auto grain = Texture2D::FromPixels(1, 1, {255, 255, 255, 128});
    struct Case {
        bool lit, textured, grained;
        int grey;  // at the checker's white texel
    };
    // Grey is 128. Light gives 128 * 0.773, about 99. Grain moves the colour half way to white:
    // 128 + 127 * 0.502, about 191. With both, the grain comes after the light: 99 + 156 * 0.502,
    // about 177; lighting the grained grey instead would give about 148.
    const Case cases[] = {{false, false, false, 128}, {true, false, false, 99},
                          {false, true, false, 128},  {true, true, false, 99},
                          {false, false, true, 191},  {true, true, true, 177}};
    auto* camera = MakeCamera("Camera");
    auto* quad = MakeQuad("Quad", Plain(kGrey));
    for (const Case& c : cases) {
        Material material = Plain(kGrey);
        material.SetLit(c.lit);
        if (c.textured) material.SetMainTexture(Checker());
        if (c.grained) material.SetGrainTexture(grain);
        quad->SetMaterial(material);
        SCOPED_TRACE(::testing::Message()
                     << "lit " << c.lit << ", textured " << c.textured << ", grain " << c.grained);
        // (48, 16) falls on the white texel, which leaves the grey unchanged, so textured and
        // plain cases expect the same value.
        EXPECT_PIXEL(Shoot(*camera), 48, 16, c.grey, c.grey, c.grey, 255);
    }

    // A keyword set on a drawn material takes effect at its next draw; grain
    // whose texture is gone draws as none, not as white.
    Material material = Plain(kGrey);
    material.SetGrainTexture(grain);
    quad->SetMaterial(material);
    EXPECT_PIXEL(Shoot(*camera), 48, 16, 191, 191, 191, 255);
    // Set on the test's own handle after SetMaterial, yet the quad changes: copies of a Material
    // share their state.
    material.SetLit(true);
    EXPECT_PIXEL(Shoot(*camera), 48, 16, 177, 177, 177, 255);
    grain.Destroy();
    // 99 is the value for light alone.
    EXPECT_PIXEL(Shoot(*camera), 48, 16, 99, 99, 99, 255);
}

TEST_F(CameraTest, TextureChangedInPlaceDrawsItsNewPixels) {
    auto* camera = MakeCamera("Camera");
    auto frameTexture = Texture2D::FromPixels(1, 1, {255, 0, 0, 255});
    Material material;
    material.SetMainTexture(frameTexture);
    MakeQuad("Video", material);
    EXPECT_PIXEL(Shoot(*camera), 32, 32, 255, 0, 0, 255);

    const std::uint8_t blue[] = {0, 0, 255, 255};
    // The new pixels go in through the test's handle, while the material keeps the texture it was
    // given.
    ASSERT_TRUE(frameTexture.SetPixels(blue));
    EXPECT_PIXEL(Shoot(*camera), 32, 32, 0, 0, 255, 255);

    // A 1 x 1 texture needs 4 bytes. A span of 2 is refused and the blue from before must stay.
    const std::uint8_t tooFew[] = {0, 0};
    EXPECT_FALSE(frameTexture.SetPixels(tooFew));
    EXPECT_PIXEL(Shoot(*camera), 32, 32, 0, 0, 255, 255);
}

TEST_F(CameraTest, VertexProgramMovesTheVerticesWithItsOwnUniform) {
    auto* camera = MakeCamera("Camera");
    Material lifted = Plain(kGreen);
    // ModifyVertex changes position in place, and uLift is declared by the program itself and
    // filled by name through SetFloat.
    lifted.SetVertexProgram(R"(
uniform float uLift;
void ModifyVertex(inout vec3 position, inout vec3 normal, vec2 uv) { position.y += uLift; }
)");
    lifted.SetFloat("uLift", 0.5f);
    MakeQuad("Page", lifted, {0, 0, 0}, 0.5f);

    auto frame = Shoot(*camera);
    // The quad reaches from -0.25 to 0.25 and is lifted by 0.5 to between 0.25 and 0.75, so the
    // centre shows the clear colour, which this test leaves at its default.
    EXPECT_PIXEL(frame, 32, 32, 49, 77, 120, 255);  // moved away from the centre
    EXPECT_PIXEL(frame, 32, 46, 0, 255, 0, 255);
}

TEST_F(CameraTest, VertexProgramThatDoesNotCompileIsReportedAndTheMeshDrawsUnmoved) {
    auto* camera = MakeCamera("Camera");
    Material broken = Plain(kGreen);
    broken.SetVertexProgram("void ModifyVertex(inout vec3 position) { position.y += ; }");
    MakeQuad("Page", broken, {0, 0, 0}, 0.5f);

    auto frame = Shoot(*camera);
    // Drawn a second time so that a report repeated with every draw would be counted below.
    Shoot(*camera);
    EXPECT_PIXEL(frame, 32, 32, 0, 255, 0, 255);
    int reports = 0;
    for (const auto& line : scene.Log().Lines()) {
        reports += line.starts_with("Material: the vertex program does not compile: ");
    }
    EXPECT_EQ(reports, 1);
}

TEST_F(CameraTest, ScreenPointToRayAndWorldToScreenPointAgree) {
    Screen::SetPanel(200, 100, 160);
    // Moved and turned off every axis but roll, on a panel that is not square, so that mixed-up
    // axes or a wrong aspect ratio would show.
    auto* camera = MakeCamera("Camera", {1, 2, 5});
    camera->GetTransform()->SetLocalEulerAngles({-20, 10, 0});
    const glm::vec3 world{0.3f, 0.5f, -1.0f};
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    const Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
    // Walks the ray as far as the point lies from its origin. This meets the point only if the
    // direction has length 1 and passes through the projected pixel.
    const glm::vec3 reached = ray.origin + ray.direction * glm::length(world - ray.origin);
    EXPECT_NEAR(reached.x, world.x, 1e-3);
    EXPECT_NEAR(reached.y, world.y, 1e-3);
    EXPECT_NEAR(reached.z, world.z, 1e-3);
}

}  // namespace
}  // namespace engine::testing
