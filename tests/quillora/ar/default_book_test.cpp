/*
 * Builds the default book with MakeDefaultBook, places it in front of a headless camera and drives
 * it through its controller. SetUp starts the renderer, then makes the camera and the book, runs a
 * frame and sets the pose; the tests add an album and activate the book. One test saves
 * screenshots of the main states for a person to look at, and asserts no more about them than that
 * the capture succeeded. The other checks the mesh and texture on the back of a turned page.
 */
#include "quillora/ar/default_book.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <cstdlib>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/render/camera.h"
#include "platform/engine/render/mesh_renderer.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/render/screen_capture.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/raw_image.h"
#include "tests/quillora/ar/book_fixture.h"

namespace quillora {
namespace {

// Photos that look like photos at a glance: a gradient in a colour of the page's own.
void WritePhoto(const std::filesystem::path& path, int page, int width, int height) {
    engine::PixelImage image{width, height, std::vector<std::uint8_t>(width * height * 4)};
    // The page number shifts the phase of three sines set about a third of a circle apart, so
    // neighbouring pages differ in colour. Page 1 has 0.53, which makes its top left pixel (170,
    // 120, 20). The channels stay between 20 and 250, so the casts to a byte cannot overflow.
    const float hue = page * 0.53f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(y * width + x) * 4];
            const float t = static_cast<float>(y) / height, s = static_cast<float>(x) / width;
            p[0] = static_cast<std::uint8_t>(120 + 100 * std::sin(hue) * (1 - t) + 30 * s);
            p[1] = static_cast<std::uint8_t>(120 + 100 * std::sin(hue + 2.1f) * t);
            p[2] = static_cast<std::uint8_t>(120 + 100 * std::sin(hue + 4.2f) * (1 - s));
            p[3] = 255;
        }
    }
    std::string error;
    engine::WriteFileAtomically(path, engine::EncodeJpeg(image, 90, error));
}

// The book as a user sees it: placed on the table in front of the phone,
// closed with its title, open on a photo, mid-turn, and playing a video page.
struct DefaultBookTest : ::testing::Test {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    engine::Camera* camera = nullptr;
    engine::Object* book = nullptr;
    BookController* controller = nullptr;

    void SetUp() override {
        std::string error;
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on to
        // draw without a renderer.
        ASSERT_TRUE(engine::Renderer::StartHeadless(&error)) << error;
        engine::Object* eye = scene.CreateObject("Main Camera");
        const glm::vec3 position{0.05f, 0.42f, -0.42f};
        eye->GetTransform()->SetPosition(position);
        // quatLookAt needs a unit direction that is not parallel to the up vector. The camera
        // stands 0.42 above the table and looks down at a point just behind the origin, where the
        // book is placed below.
        eye->GetTransform()->SetRotation(
            glm::quatLookAt(glm::normalize(glm::vec3(0.0f, 0.0f, 0.02f) - position), {0, 1, 0}));
        camera = eye->AddComponent<engine::Camera>();
        camera->SetFieldOfView(50.0f);
        camera->SetBackgroundColor({0.55f, 0.47f, 0.38f, 1.0f});  // a wooden table
        book = MakeDefaultBook(scene.CreateObject("BookManager"));
        controller = book->GetComponent<BookController>();
        scene.RunFrames(1);
        controller->UpdatePose({{0.0f, 0.0f, 0.0f}, {}});
    }

    std::shared_ptr<AlbumData> Album() {
        auto album = std::make_shared<AlbumData>();
        album->AddUser("shots", AlbumData::UserType::Creator)
            .MakeCover("Lisbon 2026", CoverColor::Black);
        // The folder has to exist before the photos are written and the clip is copied into it.
        album->CreateAlbumDirectory();
        WritePhoto(album->CoverImagePath(), 0, 320, 200);
        for (int n = 1; n <= 12; ++n) {
            const bool video = n == 2;
            if (video) {
                std::filesystem::copy_file(testing_support::MediaPath("landscape.mp4"),
                                           album->GetAlbumDirectory() / "2.mp4");
            } else {
                // Pages 3, 6, 9 and 12 are upright, 200 by 280, and the other photos lie flat, 320
                // by 220, so both shapes get laid out on a page.
                WritePhoto(album->GetAlbumDirectory() / fmt::format("{}.jpg", n), n,
                           n % 3 ? 320 : 200, n % 3 ? 220 : 280);
            }
            album->AddPage(std::to_string(n), "",
                           video ? AlbumData::PageType::Video : AlbumData::PageType::Image);
        }
        return album;
    }
    void RunUntil(const std::function<bool()>& condition, int maxFrames = 300) {
        testing_support::RunDecodedUntil(scene, condition, maxFrames);
    }
    // Kept after the run, to be looked at.
    static std::filesystem::path Shots() {
        // The folder comes from the environment when the variable is set and is under /tmp
        // otherwise. It lies outside the test's temporary data path, which is how the pictures
        // outlast the run.
        const char* root = std::getenv("QUILLORA_TEST_TMP");
        return std::filesystem::path(root ? root : "/tmp") / "book";
    }
    void Shoot(const std::string& name) {
        std::filesystem::create_directories(Shots());
        std::string error;
        // A failed capture is reported without ending the test, so the later shots are still
        // taken.
        EXPECT_TRUE(engine::ScreenCapture::CaptureCamera(*camera, 960, 640, Shots() / name, &error))
            << error;
    }
    // Numbers start at 1, as in the child names. The result of FindChild is used unchecked, so the
    // number must belong to a page the model has.
    PageItem* Page(int number) const {
        return book->FindChild(fmt::format("Model/Page{}", number))->GetComponent<PageItem>();
    }
};

TEST_F(DefaultBookTest, ClosedOpenTurningAndPlaying) {
    controller->UpdateData(Album());
    controller->SetActive(true);
    scene.RunFrames(45);  // the fade
    // Waits for the clip to be ready but at rest, so that the later click is what starts it.
    RunUntil([&] { return Page(2)->Player()->IsPrepared() && !Page(2)->Player()->IsPlaying(); });
    scene.RunFrames(10);
    Shoot("closed.png");

    controller->OnPlayAnimtion(DraggedDirection::Left);  // the cover opens
    scene.RunFrames(40);
    Shoot("open_photo.png");

    controller->OnPlayAnimtion(DraggedDirection::Left);
    // Stops 18 frames into the turn to catch the leaf in the air. The 30 frames after the shot
    // bring the total to 48, more than the 40 the cover was given, before the video page is used.
    scene.RunFrames(18);
    Shoot("mid_turn.png");

    scene.RunFrames(30);
    // The play button is found by position as the page's second child; the first is the picture,
    // as the next test shows. Invoking the handler directly leaves touch input out of the test.
    Page(2)
        ->GetTransform()
        ->GetChild(1)
        ->GetObject()
        ->GetComponent<engine::Button>()
        ->OnClick()
        .Invoke();
    // Waiting for frame 20 makes sure the clip has really advanced before the shot.
    RunUntil([&] { return Page(2)->Player()->Frame() >= 20; });
    Shoot("video_playing.png");
}

// A turned leaf shows its photo on the left-hand page, not blank paper.
TEST_F(DefaultBookTest, ATurnedLeafCarriesItsPictureOnItsBack) {
    controller->UpdateData(Album());
    // Page 1's photo is 320 wide, as 1 is not a multiple of 3. Waiting for it means the texture
    // comparison below is made on the loaded photo.
    RunUntil([&] {
        return Page(1)
                   ->GetTransform()
                   ->GetChild(0)
                   ->GetObject()
                   ->GetComponent<engine::RawImage>()
                   ->Texture()
                   .Width() == 320;
    });
    controller->SetActive(true);
    scene.RunFrames(45);  // the fade: pages are switched on at its end
    engine::Object* picture = book->FindChild("Model/Page1/Picture");
    engine::Object* verso = book->FindChild("Model/Page1/Picture/Verso");
    ASSERT_NE(verso, nullptr);
    const auto* back = verso->GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(back->GetMaterial().MainTexture() ==
                picture->GetComponent<engine::RawImage>()->Texture());
    const engine::Mesh& front = picture->GetComponent<engine::MeshRenderer>()->GetMesh();
    ASSERT_EQ(back->GetMesh().Vertices().size(), front.Vertices().size());
    // A normal of -1 in y points the back away from a reader looking down at the unturned page;
    // turning the leaf over brings it up. The u coordinate is mirrored to match: where the front
    // starts at 0, the back must start at 1.
    for (const glm::vec3& normal : back->GetMesh().Normals()) EXPECT_EQ(normal.y, -1.0f);
    // Turned over the spine, the picture's left edge lies at the leaf's outer edge.
    EXPECT_EQ(back->GetMesh().UVs().front().x, 1.0f - front.UVs().front().x);
}

}  // namespace
}  // namespace quillora
