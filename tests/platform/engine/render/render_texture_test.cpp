#include "platform/engine/render/render_texture.h"

#include "platform/engine/frame_loop.h"
#include "platform/engine/render/mesh_renderer.h"
#include "tests/platform/engine/render/render_fixture.h"

namespace engine::testing {
namespace {

using RenderTextureTest = RenderTest;

TEST_F(RenderTextureTest, PoolHandsBackTheSameTargetFrameAfterFrame) {
    const RenderTextureDescriptor recording{100, 80, false, 24};
    const int before = RenderTexture::AllocationCount();
    RenderTexture first;
    for (int frame = 0; frame < 100; ++frame) {
        auto target = RenderTexture::GetTemporary(recording);
        if (frame == 0) first = target;
        EXPECT_EQ(target, first);
        RenderTexture::ReleaseTemporary(target);
        scene.RunFrames(1);
    }
    EXPECT_EQ(RenderTexture::AllocationCount() - before, 1);

    // Held at once, or described otherwise, they are different targets.
    auto a = RenderTexture::GetTemporary(recording);
    auto b = RenderTexture::GetTemporary(recording);
    auto c = RenderTexture::GetTemporary({100, 80, true, 0});
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(c == a || c == b);
    EXPECT_EQ(RenderTexture::AllocationCount() - before, 3);
    for (const auto& target : {a, b, c}) RenderTexture::ReleaseTemporary(target);
}

TEST_F(RenderTextureTest, ImpossibleSizesGiveNoTargetAndSayWhy) {
    EXPECT_FALSE(RenderTexture::Create({0, 10}));
    EXPECT_FALSE(RenderTexture::Create({1 << 20, 10}));
    EXPECT_FALSE(RenderTexture::Create({10, 10, false, 16}));
    EXPECT_TRUE(scene.Log().Contains("RenderTexture: no target of 0 x 10 with 24 depth bits"));
}

TEST_F(RenderTextureTest, ReadBackCopiesARectangleOfTheActiveTargetAtAnOffset) {
    // A 32 x 32 target: grey, with a red square over its upper-right quarter.
    auto target = RenderTexture::Create({32, 32});
    auto* camera = MakeCamera("Camera");
    camera->SetTargetTexture(target);
    camera->SetBackgroundColor({0.5f, 0.5f, 0.5f, 1});
    auto* square = scene.CreateObject("Square");
    // Seen from z = 2 with 60 degrees, the view is 2.31 units wide.
    square->GetTransform()->SetPosition({0.577f, 0.577f, 0});
    auto* renderer = square->AddComponent<MeshRenderer>();
    renderer->SetMesh(Mesh::Quad(1.155f, 1.155f));
    Material red;
    red.SetColor({1, 0, 0, 1});
    renderer->SetMaterial(red);
    camera->Render();

    RenderTexture::SetActive(target);
    auto copy = Texture2D::Blank(48, 40);
    copy.ReadPixels({8, 8, 16, 16}, 30, 4);
    EXPECT_PIXEL(copy, 30, 4, 128, 128, 128, 255);  // the source's (8, 8)
    EXPECT_PIXEL(copy, 45, 19, 255, 0, 0, 255);     // the source's (23, 23)
    EXPECT_PIXEL(copy, 29, 4, 0, 0, 0, 0);          // untouched around it
    EXPECT_PIXEL(copy, 30, 20, 0, 0, 0, 0);
    ExpectMatchesReference(copy, "read_back_offset");

    // Raw data runs from the bottom row up.
    const auto raw = copy.GetRawTextureData();
    const std::size_t at = (std::size_t(19) * 48 + 45) * 4;
    EXPECT_EQ(raw[at], 255);
    EXPECT_EQ(raw[at + 1], 0);
    // Read straight into an image stored that way, the same bytes land in the same places.
    std::vector<std::uint8_t> frame(raw.size(), 0);
    RenderTexture::ReadActive({8, 8, 16, 16}, frame, 48, 30, 4);
    EXPECT_EQ(frame, raw);

    // Reaching past the texture's edge: the part inside is copied, nothing more.
    scene.Log().Clear();
    copy.ReadPixels({0, 0, 32, 32}, 40, 30);
    EXPECT_PIXEL(copy, 47, 39, 128, 128, 128, 255);
    EXPECT_TRUE(scene.Log().Contains(
        "Texture2D.ReadPixels: the rectangle 0,0 32 x 32 at 40,30 reaches outside the target or "
        "the texture"));
    RenderTexture::ReadActive({0, 0, 32, 32}, frame, 48, 40, 30);
    EXPECT_EQ(frame[(std::size_t(39) * 48 + 47) * 4], 128);
    EXPECT_TRUE(scene.Log().Contains(
        "RenderTexture.ReadActive: the rectangle 0,0 32 x 32 at 40,30 reaches outside the target "
        "or the texture"));
    RenderTexture::SetActive({});
}

}  // namespace
}  // namespace engine::testing
