/*
 * Takes twelve picked gallery items through the review: they are laid out on numbered pages,
 * swapped by tapping two of them, and finally written as page files into the temporary album. The
 * constructor makes the pages, fills the gallery and hands on the selection through the picker's
 * own classes, so each test begins with Initialize, which puts the items on the pages. Taps go
 * through the pages' buttons to a shared mover that remembers the first page and animates the
 * swap. The last two tests add an album manager and the preview view, which generates the files
 * over many frames.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/device/desktop_android.h"
#include "platform/engine/application.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/pointer_event_data.h"
#include "platform/engine/web_worker.h"
#include "quillora/albums/album_manager.h"
#include "quillora/creation/gallery/gallery_plugin.h"
#include "quillora/creation/preview_upload_view.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/review_item.h"
#include "quillora/creation/review_item_mover.h"
#include "quillora/creation/ui_gallery_controller.h"
#include "quillora/ui/loading_icon_image.h"
#include "tests/quillora/creation/support/gallery_fixture.h"
#include "tests/support/patience.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Twelve review pages on a canvas, over an Android gallery of twelve items
// (two of them videos), picked in gallery order.
class ReviewTest : public ::testing::Test, public testing::GalleryFixture {
  protected:
    ReviewTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        device::InstallDesktopAndroid();
        fs::create_directories(GalleryPlugin::ThumbnailFolder());
        auto* root = scene.CreateObject("Canvas");
        engine::RectTransform::Ensure(root);
        root->AddComponent<engine::Canvas>();
        gallery = root->AddComponent<ReviewGallery>();
        std::vector<ReviewItem*> items;
        for (int i = 0; i < 12; ++i) items.push_back(MakeItem(root, i));
        // The order of this list gives the page numbers: item 0 is page 1, which is why Page
        // subtracts one.
        gallery->SetReviewItems(items);
        for (int i = 0; i < 12; ++i) {
            // Indexes 3 and 8 become pages 4 and 9. The two-digit names keep the files in page
            // order when sorted, where plain numbers would put 10 before 2.
            const bool video = i == 3 || i == 8;
            Add(video ? "Camera/VID_0006.mp4" : "Camera/IMG_0003.jpg",
                fmt::format("Camera/{:02}{}", i, video ? ".mp4" : ".jpg"));
        }
        picked = GalleryPlugin::LoadAlbums().at(0).assets;
        // Picked the way the picker hands them on.
        auto* picker = scene.CreateObject("Picker");
        auto* counter = picker->AddComponent<MemorieValueUpdater>();
        auto* controller = picker->AddComponent<UIGalleryController>();
        controller->SetMemorieValueUpdater(counter);
        // Each asset is counted in with +1 in gallery order, and ButtonNext then hands the
        // selection on, so picked[n - 1] is what page n shows after Initialize.
        for (const auto& asset : picked) counter->OnSlectedCountChanged(asset, +1);
        controller->ButtonNext();
    }

    ReviewItem* MakeItem(engine::Object* root, int i) {
        auto* object = root->CreateChild("Page" + std::to_string(i + 1));
        auto* rect = engine::RectTransform::Ensure(object);
        // Three columns, 300 apart, with gaps of 20 between pages 280 wide. Page 5 has i = 4, so 4
        // % 3 = 1 and 4 / 3 = 1 place it at (300, -300); the row needs the whole-number division
        // before the cast.
        rect->SetAnchoredPosition(
            {static_cast<float>(i % 3) * 300, -static_cast<float>(i / 3) * 300});
        rect->SetSizeDelta({280, 280});
        auto child = [&](const char* name) {
            auto* c = object->CreateChild(name);
            engine::RectTransform::Ensure(c);
            return c;
        };
        auto* picture = child("Picture")->AddComponent<engine::RawImage>();
        auto* number = child("Number")->AddComponent<engine::Text>();
        auto* textTap = child("TapText")->AddComponent<engine::Text>();
        auto* imageTap = child("TapMark")->AddComponent<engine::Image>();
        auto* video = child("Video")->AddComponent<engine::Image>();
        auto* button = object->AddComponent<engine::Button>();
        auto* item = object->AddComponent<ReviewItem>();
        // The parts are matched by position, so this order has to follow the one SetParts expects.
        item->SetParts({number, textTap, imageTap, picture, video, button});
        return item;
    }
    ReviewItem* Page(int number) const { return gallery->ReviewItems()[number - 1].Lock(); }
    // Clicks through the button, so the link from the button to the review item is tested too.
    void TapPage(int number) {
        engine::PointerEventData click;
        Page(number)->GetComponent<engine::Button>()->OnPointerClick(click);
    }
    // The thumbnails are made in the background; waiting for that before each frame keeps the
    // frame counts in the tests independent of the machine's speed.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::WebWorker::Instance().WaitUntilIdle(testing_support::Patience);
            Frame();
        }
    }
    std::vector<std::string> Numbers() const {
        std::vector<std::string> numbers;
        for (int n = 1; n <= 12; ++n) numbers.push_back(Page(n)->NumberText()->GetText());
        return numbers;
    }

    ReviewGallery* gallery = nullptr;
    std::vector<AssetRef> picked;
};

TEST_F(ReviewTest, SwappingTwoPagesExchangesTheirItemsAndKeepsTheNumbers) {
    gallery->Initialize();
    Frames(40);  // thumbnails made and loaded
    // Kept to show later that the swap moves this very texture to page 4.
    const auto third = Page(3)->Picture()->Texture();
    TapPage(4);  // a video
    Frames(30);
    EXPECT_EQ(ReviewItemMover::Instance()->PendingItem(), Page(4));
    EXPECT_TRUE(Page(4)->TapMark()->GetObject()->ActiveSelf());
    TapPage(3);
    // Ten frames must end inside the swap, and the 40 further down must outlast it. A change in
    // the animation's length may need new numbers here.
    Frames(10);
    TapPage(9);  // during the swap: ignored
    EXPECT_TRUE(ReviewItemMover::Instance()->IsMoving());
    Frames(40);
    EXPECT_FALSE(ReviewItemMover::Instance()->IsMoving());
    EXPECT_EQ(ReviewItemMover::Instance()->PendingItem(), nullptr);
    // The items change places while the pages stay, so page 3 now holds the video that was picked
    // fourth.
    EXPECT_EQ(Page(3)->AssetInfo(), picked[3]);
    EXPECT_EQ(Page(4)->AssetInfo(), picked[2]);
    EXPECT_EQ(Page(4)->Picture()->Texture(), third);
    // The video mark follows the item, not the page.
    EXPECT_TRUE(Page(3)->VideoMark()->GetObject()->ActiveSelf());
    EXPECT_FALSE(Page(4)->VideoMark()->GetObject()->ActiveSelf());
    // Numbers belong to places in the book, so a swap must leave them as they were.
    EXPECT_THAT(Numbers(),
                ElementsAre("1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"));
    for (int n : {3, 4}) {
        EXPECT_TRUE(Page(n)->NumberText()->GetObject()->ActiveSelf());
        // Being active is not enough: a number left at alpha 0 after fading would still be
        // invisible.
        EXPECT_EQ(Page(n)->NumberText()->GetColor().a, 1.0f);
        EXPECT_FALSE(Page(n)->TapMark()->GetObject()->ActiveSelf());
        // Each picture is back under its own page, where it started.
        EXPECT_EQ(Page(n)->GetRawImageTransform()->Parent(), Page(n)->GetObject()->GetTransform());
    }
    // The list handed on must follow the swap as well. It counts from 0, so entries 2 and 3 are
    // pages 3 and 4.
    const auto pages = gallery->GetPageAssets();
    EXPECT_EQ(pages[2], picked[3]);
    EXPECT_EQ(pages[3], picked[2]);
}

TEST_F(ReviewTest, ASwapBeforeThePicturesArriveShowsEachPageItsOwnPicture) {
    gallery->Initialize();
    // Called directly, with no frame run since Initialize, so the pictures are still on their way.
    // A picture that arrives must go to the page now holding its item, not to the page that first
    // asked for it.
    Page(3)->Switch(*Page(4));  // page 4 holds a video, whose picture has another shape
    Frames(40);
    const auto picture = [](const ReviewItem* page) {
        const auto pixels = page->Picture()->Texture().Pixels();
        return std::vector<std::uint8_t>(pixels.begin(), pixels.end());
    };
    // Pages 1 and 9 serve as samples of a photo and a video, as the photos are copies of one file
    // and so are the videos. If the two samples looked alike, the comparisons below would prove
    // nothing.
    ASSERT_NE(picture(Page(1)), picture(Page(9))) << "a photo's and a video's pictures differ";
    EXPECT_EQ(picture(Page(3)), picture(Page(9)));  // both videos now
    EXPECT_EQ(picture(Page(4)), picture(Page(1)));
    EXPECT_TRUE(Page(3)->VideoMark()->GetObject()->ActiveSelf());
}

TEST_F(ReviewTest, TappingThePickedPageAgainCancelsThePick) {
    gallery->Initialize();
    Frames(1);
    TapPage(5);
    Frames(30);
    // A picked page hides its number while the tap mark is shown; the second tap has to undo both.
    EXPECT_FALSE(Page(5)->NumberText()->GetObject()->ActiveSelf());
    TapPage(5);
    Frames(30);
    EXPECT_EQ(ReviewItemMover::Instance()->PendingItem(), nullptr);
    EXPECT_FALSE(Page(5)->TapMark()->GetObject()->ActiveSelf());
    EXPECT_TRUE(Page(5)->NumberText()->GetObject()->ActiveSelf());
    EXPECT_EQ(Page(5)->NumberText()->GetColor().a, 1.0f);
    EXPECT_EQ(Page(5)->AssetInfo(), picked[4]);
}

TEST_F(ReviewTest, ThePreviewWritesTheTwelvePageFilesIntoTheTemporaryAlbum) {
    auto* albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
    auto album = std::make_shared<AlbumData>();
    album->AddUser("album-1", AlbumData::UserType::Creator);
    // The preview writes into the album in the temporary slot, so the album must be there before
    // the view is shown.
    albums->MoveAlbumToTempWithoutDeleting(album);
    gallery->Initialize();
    auto* preview = scene.CreateObject("Preview")->AddComponent<PreviewUploadView>();
    auto* barObject = scene.CreateObject("Bar");
    engine::RectTransform::Ensure(barObject);
    auto* bar = barObject->AddComponent<engine::Image>();
    auto* icon = barObject->AddComponent<LoadingIconImage>();
    preview->SetReviewGallery(gallery);
    preview->SetLoadingIcon(icon);
    std::vector<std::string> journal;
    preview->InitializationStarted.AddListener([&] { journal.push_back("started"); });
    preview->InitializationEnded.AddListener([&] { journal.push_back("ended"); });
    preview->OnViewShowed();
    // Only the start has been reported when OnViewShowed returns; the files are made in the frames
    // that follow.
    EXPECT_THAT(journal, ElementsAre("started"));
    FramesUntil([&] { return journal.size() == 2; }, 2000);
    EXPECT_THAT(journal, ElementsAre("started", "ended"));
    EXPECT_EQ(bar->GetRectTransform()->OffsetMax().x, 0.0f);  // full
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(album->GetAlbumDirectory())) {
        files.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order. Sorted as text, "1.jpg" comes before "10.jpg"
    // because the dot sorts before "0", and both come before "2.jpg".
    std::sort(files.begin(), files.end());
    EXPECT_THAT(files, ElementsAre("1.jpg", "10.jpg", "11.jpg", "12.jpg", "2.jpg", "3.jpg", "4.mp4",
                                   "5.jpg", "6.jpg", "7.jpg", "8.jpg", "9.mp4"));
    for (int n = 1; n <= 12; ++n) {
        const auto page = album->GetPage(n);
        ASSERT_TRUE(page) << n;
        // Each page's recorded type has to agree with its file: 4 and 9 are the .mp4 files in the
        // list above.
        EXPECT_EQ(page->type,
                  n == 4 || n == 9 ? AlbumData::PageType::Video : AlbumData::PageType::Image);
    }
    preview->OnViewHide();
    // Hiding empties the bar again: its right edge goes from 0, which is full, back to -600.
    EXPECT_EQ(bar->GetRectTransform()->OffsetMax().x, -600.0f);
}

TEST_F(ReviewTest, APageThatCannotBeMadeIsNamedAndNothingIsHandedOn) {
    auto* albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
    auto album = std::make_shared<AlbumData>();
    album->AddUser("album-1", AlbumData::UserType::Creator);
    albums->MoveAlbumToTempWithoutDeleting(album);
    gallery->Initialize();
    auto* preview = scene.CreateObject("Preview")->AddComponent<PreviewUploadView>();
    auto* failed = scene.CreateObject("Failed")->AddComponent<engine::Text>();
    preview->SetReviewGallery(gallery);
    preview->SetFailedText(failed);
    // Page 7's photo turned to text after it was listed.
    std::ofstream(testing::GalleryFixture::gallery.Path() / "Camera/06.jpg", std::ios::trunc)
        << "not a photo";
    bool ended = false;
    preview->InitializationEnded.AddListener([&] { ended = true; });
    preview->OnViewShowed();
    FramesUntil([&] { return failed->GetObject()->ActiveSelf(); }, 2000);
    // The file 06.jpg has index 6 in the gallery, and pages count from 1, so the message names
    // page 7.
    EXPECT_EQ(failed->GetText(), "Could not make page 7: go back and replace it");
    // A few more frames, so that an end reported late, after the failure, would be noticed.
    Frames(5);
    EXPECT_FALSE(ended);
}

}  // namespace
}  // namespace quillora
