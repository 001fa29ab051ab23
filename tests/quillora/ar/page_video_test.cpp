/*
 * Follows a book page's video through its states in a running scene: resting on its preview,
 * playing after a press, stopped by another page or by a turn, finished, and unreadable. The
 * fixture hands the book an album and waits until pages 2 and 4 both rest on their previews, so
 * its tests start from that state and press buttons or turn pages from there. Waiting is mostly
 * done on conditions with a frame limit, since decoded pictures arrive over several frames. The
 * corrupt file needs its own setup, because it must be broken before the book reads the album.
 */
#include "quillora/ar/page_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "quillora/ar/page_placeholder.h"
#include "tests/quillora/ar/book_fixture.h"

namespace quillora {
namespace {

using testing::MakeAlbum;
using testing::MakeBook;

// A shown book whose video pages (2 and 4) have made their previews.
struct PageVideoTest : ::testing::Test {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing::TestBook book = MakeBook(scene);
    PageItem* page2 = book.pages[1];
    PageItem* page4 = book.pages[3];

    void SetUp() override {
        scene.RunFrames(1);  // starts: the book hides
        book.controller->UpdateData(MakeAlbum());
        book.controller->SetActive(true);
        RunUntil([&] { return ShowsPreview(page2) && ShowsPreview(page4); });
    }
    void RunUntil(const std::function<bool()>& condition, int maxFrames = 300) {
        testing_support::RunDecodedUntil(scene, condition, maxFrames);
    }
    // A resting preview is several facts at once: the player is prepared, stopped at frame 0, its
    // texture is the one on the page, and the play button is visible. The page's child 0 must be
    // the picture and child 1 the button; Press relies on the same order.
    bool ShowsPreview(PageItem* page) const {
        auto* picture =
            page->GetTransform()->GetChild(0)->GetObject()->GetComponent<engine::RawImage>();
        engine::VideoPlayer* player = page->Player();
        return player->IsPrepared() && !player->IsPlaying() && player->Frame() == 0 &&
               picture->Texture() == player->Texture() &&
               page->GetTransform()->GetChild(1)->GetObject()->ActiveSelf();
    }
    void Press(PageItem* page) {
        page->GetTransform()
            ->GetChild(1)
            ->GetObject()
            ->GetComponent<engine::Button>()
            ->OnClick()
            .Invoke();
    }
};

TEST_F(PageVideoTest, PreviewIsTheOpeningPictureSilentWithThePlayButton) {
    EXPECT_FALSE(page2->GetComponent<engine::AudioSource>()->IsPlaying());
    EXPECT_EQ(page2->GetComponent<engine::AudioSource>()->Volume(), 0.0f);
}

TEST_F(PageVideoTest, PlayingAnotherPageStopsTheFirstOneAndShowsItsPreview) {
    Press(page2);
    // Reaching frame 10 proves the clip has left its opening picture, so the later return to frame
    // 0 is a real rewind.
    RunUntil([&] { return page2->Player()->Frame() >= 10; });
    // PlayButton counts from 0, so 1 is the button of page 2.
    EXPECT_FALSE(book.PlayButton(1)->ActiveSelf());
    EXPECT_EQ(page2->GetComponent<engine::AudioSource>()->Volume(), 1.0f);

    Press(page4);
    RunUntil([&] { return page4->Player()->Frame() >= 5 && ShowsPreview(page2); });
    EXPECT_TRUE(page4->Player()->IsPlaying());
    EXPECT_FALSE(book.PlayButton(3)->ActiveSelf());
}

TEST_F(PageVideoTest, ATurnStopsEveryVideoEvenOneStillPreparing) {
    Press(page2);
    RunUntil([&] { return page2->Player()->IsPlaying(); });
    Press(page4);  // preparing after the stop of page 2's preview player
    book.controller->OnPlayAnimtion(DraggedDirection::Left);
    RunUntil([&] { return ShowsPreview(page2) && ShowsPreview(page4); });
    // The previews are already back here; the extra frames give a late start of page 4, which was
    // still preparing, time to show itself.
    scene.RunFrames(40);
    EXPECT_TRUE(ShowsPreview(page2));
    EXPECT_TRUE(ShowsPreview(page4));
}

TEST_F(PageVideoTest, AVideoThatEndsShowsItsOpeningPictureAgain) {
    int ends = 0;
    page2->Player()->loopPointReached.AddListener([&](engine::VideoPlayer*) { ++ends; });
    Press(page2);
    RunUntil([&] { return ends == 1; });
    RunUntil([&] { return ShowsPreview(page2); });
    // Still one after the preview has returned: going back to the opening picture must not count
    // as a second end.
    EXPECT_EQ(ends, 1);
}

TEST(PageVideoErrorTest, ACorruptVideoShowsThePlaceholderAndKeepsItsPlayButton) {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing::TestBook book = MakeBook(scene);
    scene.RunFrames(1);
    auto album = MakeAlbum();
    std::ofstream(album->GetAlbumDirectory() / "4.mp4", std::ios::trunc) << "not a video";
    book.controller->UpdateData(album);
    book.controller->SetActive(true);
    const engine::Texture2D placeholder = UnavailablePageTexture();
    auto showsPlaceholder = [&] {
        const engine::Texture2D& shown = book.Picture(3)->Texture();
        // Compared by size and pixels, so the page may hold its own copy of the placeholder
        // texture.
        return shown.Width() == placeholder.Width() &&
               std::ranges::equal(shown.Pixels(), placeholder.Pixels()) &&
               book.PlayButton(3)->ActiveSelf();
    };
    // The preview and a press each meet the error and give the button back.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const std::string error = "VideoPlayer: cannot play " +
                                  (album->GetAlbumDirectory() / "4.mp4").string() +
                                  ": Invalid data found when processing input";
        // Without clearing, the second attempt would find the first attempt's error and pass
        // without waiting for its own.
        scene.Log().Clear();
        if (attempt == 1) {
            book.PlayButton(3)->GetComponent<engine::Button>()->OnClick().Invoke();
            EXPECT_FALSE(book.PlayButton(3)->ActiveSelf());
        }
        testing_support::RunDecodedUntil(
            scene, [&] { return scene.Log().Contains(error); }, 300);
        // The page gets two frames after the logged error to put the placeholder and the button
        // back.
        scene.RunFrames(2);
        EXPECT_TRUE(showsPlaceholder());
    }
}

}  // namespace
}  // namespace quillora
