/*
 * Feeds a BookController album data and poses in a test scene, then reads back what its pictures,
 * play buttons, text and transforms show. Photos load over several frames, so the data tests call
 * UpdateData, step the scene until a chosen picture has its expected width, and then assert. The
 * pose tests need no album: they put a camera in the scene before calling UpdatePose, then compare
 * the book's root with the hit point and the camera's heading.
 */
#include "quillora/ar/book_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/engine/render/camera.h"
#include "quillora/ar/page_placeholder.h"
#include "tests/quillora/ar/book_fixture.h"

namespace quillora {
namespace {

using testing::MakeAlbum;
using testing::MakeBook;

// Members are built in the order they are declared, so the scene exists before MakeBook(scene)
// runs and is destroyed after the book.
struct BookControllerTest : ::testing::Test {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing::TestBook book = MakeBook(scene);

    void RunUntil(const std::function<bool()>& condition, int maxFrames = 240) {
        testing_support::RunDecodedUntil(scene, condition, maxFrames);
    }
};

TEST_F(BookControllerTest, FillsCoverAndPagesInHierarchyOrder) {
    auto album = MakeAlbum();
    book.controller->UpdateData(album);
    RunUntil([&] {
        return book.Picture(11)->Texture().Width() == 12 && book.Picture(0)->Texture().Width() == 1;
    });

    // Index i stands for page i + 1, and a test photo is as many pixels wide as its page number,
    // so a photo on the wrong page shows up as a wrong width. Indices 1 and 3 are the videos 2.mp4
    // and 4.mp4.
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const bool video = i == 1 || i == 3;
        EXPECT_EQ(book.PlayButton(i)->ActiveSelf(), video);
        if (video) {
            EXPECT_EQ(book.pages[i]->Player()->Url(),
                      album->GetAlbumDirectory().string() + "/" + std::to_string(i + 1) + ".mp4");
        } else {
            EXPECT_EQ(book.Picture(i)->Texture().Width(), i + 1);  // page i + 1's photo
        }
    }
    EXPECT_EQ(book.title->GetText(), "Lisbon");
    EXPECT_EQ(book.title->GetColor(), engine::Color::White());
    EXPECT_EQ(book.body->GetMaterial().GetColor(),
              (engine::Color{15.0f / 255, 15.0f / 255, 15.0f / 255, 1.0f}));
}

// Another album's photo under this album's title would be a plainly wrong page.
TEST_F(BookControllerTest, AMissingOrUnreadablePageShowsThePlaceholderNotTheLastAlbumsPhoto) {
    book.controller->UpdateData(MakeAlbum());
    RunUntil([&] { return book.Picture(0)->Texture().Width() == 1; });  // the rest still coming

    testing_support::TempDataPath other;  // a second album: page 7 not in the record, 9 unreadable
    auto album = MakeAlbum(7);
    // The file for page 9 exists but holds text, so decoding fails, whereas page 7 has no record
    // at all. The two take different routes to the same placeholder.
    std::ofstream(album->GetAlbumDirectory() / "9.jpg", std::ios::trunc) << "<html>portal</html>";
    book.controller->UpdateData(album);
    RunUntil([&] { return book.Picture(11)->Texture().Width() == 12; });
    // The extra frames give late results from the first album the chance to overwrite a page,
    // which the checks below would then catch.
    scene.RunFrames(30);  // every load of both albums has ended

    EXPECT_TRUE(scene.Log().Contains("ArView: page[7] == null || i < _pageItemArray.Length"));
    const engine::Texture2D placeholder = UnavailablePageTexture();
    for (int page : {7, 9}) {
        SCOPED_TRACE(page);
        const engine::Texture2D& shown = book.Picture(page - 1)->Texture();
        ASSERT_EQ(shown.Width(), placeholder.Width());
        EXPECT_TRUE(std::ranges::equal(shown.Pixels(), placeholder.Pixels()));
        EXPECT_FALSE(book.PlayButton(page - 1)->ActiveSelf());
    }
}

struct PoseCase {
    glm::vec3 camera;
};

class BookPoseTest : public BookControllerTest, public ::testing::WithParamInterface<PoseCase> {};

// However high or low the phone is, the book stands upright at the tap point
// and its front (-z) faces the camera's heading.
TEST_P(BookPoseTest, PlacedBookHasNoTiltAndFacesTheCamera) {
    engine::Object* eye = scene.CreateObject("Main Camera");
    eye->AddComponent<engine::Camera>();
    eye->GetTransform()->SetPosition(GetParam().camera);
    const glm::vec3 hit{0.5f, 0.0f, -1.0f};

    // The hit pose is deliberately tilted, with Euler angles of 0.3, 0.2 and 0.1 radians, so a
    // book that copied its rotation would fail the up check.
    book.controller->UpdatePose({hit, glm::quat(glm::vec3(0.3f, 0.2f, 0.1f))});

    engine::Transform* root = book.root->GetTransform();
    EXPECT_NEAR(glm::distance(root->Position(), hit), 0.0f, 1e-5f);
    const glm::vec3 up = root->Rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(up, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    // Dropping y leaves the heading alone. In the first case (0.5, 0.3, 0) minus the hit gives (0,
    // 0.3, 1), which flattens to (0, 0, 1), so the front must point along +z.
    glm::vec3 toCamera = GetParam().camera - hit;
    toCamera.y = 0;
    const glm::vec3 front = root->Rotation() * glm::vec3(0, 0, -1);
    EXPECT_NEAR(glm::distance(front, glm::normalize(toCamera)), 0.0f, 1e-5f);
}

// The last camera is below the hit point, at y = -0.5. A new case must differ from the hit in x or
// z, because a camera straight above it leaves a zero vector to normalize.
INSTANTIATE_TEST_SUITE_P(CameraHeights, BookPoseTest,
                         ::testing::Values(PoseCase{{0.5f, 0.3f, 0.0f}},
                                           PoseCase{{2.0f, 1.6f, 1.0f}},
                                           PoseCase{{-1.0f, 9.0f, -1.5f}},
                                           PoseCase{{0.0f, -0.5f, -3.0f}}));

}  // namespace
}  // namespace quillora
