#include <gmock/gmock.h>

#include <map>

#include "platform/device/desktop_android.h"
#include "platform/device/desktop_gallery.h"
#include "platform/device/gallery_permission.h"
#include "platform/device/java_bridge.h"
#include "platform/engine/application.h"
#include "platform/engine/thread_pool.h"
#include "platform/engine/web_worker.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/ui_album.h"
#include "quillora/creation/ui_gallery_controller.h"
#include "quillora/creation/ui_thumbnail.h"
#include "quillora/ui/infinite_scroll.h"
#include "quillora/ui/ui_button.h"
#include "tests/scenes/main_scene_fixture.h"
#include "tests/support/patience.h"

namespace quillora::scenes {
namespace {

using ::testing::ElementsAre;

// The memory selection on an Android phone whose gallery is the sample one:
// Camera (7 items and the 2 of Backup/Camera), Holidays (5), Screenshots (2).
class SelectMemoryTest : public MainSceneTest {
  protected:
    // The platform, gallery folder and Java classes must be in place before StartSignedIn runs the
    // scene. Permission and queues are static state: without the resets, one test's refused
    // permission would carry over into the next.
    SelectMemoryTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        device::DesktopGallery::SetFolder(QUILLORA_SAMPLE_GALLERY_DIR);
        device::InstallDesktopAndroid();
        device::GalleryPermission::Reset();
        GalleryPluginAndroid::ResetQueues();
    }
    ~SelectMemoryTest() override {
        // A job still running could otherwise reach the queues or the Java classes while they are
        // being cleared.
        engine::ThreadPool::Instance().WaitUntilIdle();
        GalleryPluginAndroid::ResetQueues();
        device::java::RemoveAllClasses();
        device::DesktopGallery::SetFolder({});
    }

    // Frames in which the gallery's and the files' work lands in the next frame.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::ThreadPool::Instance().WaitUntilIdle();
            engine::WebWorker::Instance().WaitUntilIdle(testing_support::Patience);
            scene.RunFrames(1);
        }
    }
    static InfiniteScroll* Grid(const char* list) {
        return Control<InfiniteScroll>(std::string("SelectMemory/Lists/") + list);
    }
    template <typename Cell>
    static std::vector<Cell*> Cells(const char* list) {
        std::vector<Cell*> cells;
        auto* content = FindControl(std::string("SelectMemory/Lists/") + list + "/Content");
        for (int i = 0; i < content->GetTransform()->ChildCount(); ++i) {
            cells.push_back(
                content->GetTransform()->GetChild(i)->GetObject()->GetComponent<Cell>());
        }
        return cells;
    }
    void OpenAlbum(int index) {
        Cells<UIAlbum>("Albums")[index]->GetComponent<UIButton>()->OnClick().Invoke();
        Frames(kSettleFrames);
    }
    void Tick(int cell, bool on) {
        Cells<UIThumbnail>("Photos")[cell]->toggle()->SetIsOn(on);
        Frames(1);
    }
    static bool NextEnabled() { return Control<UIButton>("SelectMemory/Next")->Interactable(); }
};

TEST_F(SelectMemoryTest, PicksTwelveAcrossAlbumsAndHandsThemOnInOrder) {
    StartSignedIn();
    Tap("Menu/CreateBook");
    Frames(kSettleFrames);
    std::vector<std::string> names;
    for (auto* album : Cells<UIAlbum>("Albums")) names.push_back(album->NameText()->GetText());
    EXPECT_THAT(names, ElementsAre("Camera (9)", "Holidays (5)", "Screenshots (2)"));
    EXPECT_EQ(TextOf("SelectMemory/Count"), "0 of 12");
    EXPECT_FALSE(NextEnabled());

    OpenAlbum(0);
    EXPECT_EQ(Control<UIGalleryController>("SelectMemory")->Panel(),
              UIGalleryController::GalleryPanel::Photo);
    auto camera = Cells<UIThumbnail>("Photos");
    ASSERT_EQ(camera.size(), 9u);
    // Newest first: the listing is reversed, so the first cell is the last file.
    int videos = 0;
    for (auto* cell : camera) {
        const bool video = cell->AssetInfo()->mediaType == AssetInfo::MediaType::Video;
        videos += video;
        EXPECT_EQ(cell->DurationText()->GetObject()->ActiveSelf(), video);
        if (video) {
            EXPECT_THAT(cell->DurationText()->GetText(), ::testing::MatchesRegex("00:0[23]"));
        }
    }
    EXPECT_EQ(videos, 2);
    const AssetRef newest = camera[0]->AssetInfo();  // the cells go with the album
    for (int i = 0; i < 9; ++i) Tick(i, true);
    EXPECT_EQ(TextOf("SelectMemory/Count"), "9 of 12");
    EXPECT_EQ(TextOf("SelectMemory/CountKinds"), "7 photos | 2 videos");

    Tap("SelectMemory/Back");
    Frames(kSettleFrames);
    OpenAlbum(1);
    for (int i = 0; i < 4; ++i) Tick(i, true);  // the fourth would be the thirteenth
    auto holidays = Cells<UIThumbnail>("Photos");
    EXPECT_FALSE(holidays[3]->toggle()->IsOn());
    EXPECT_FALSE(holidays[3]->AssetInfo()->isChecked);
    EXPECT_EQ(holidays[3]->TickNumber()->GetText(), "");
    EXPECT_EQ(holidays[2]->TickNumber()->GetText(), "12");  // the page each pick makes
    EXPECT_EQ(TextOf("SelectMemory/Count"), "12 of 12");
    EXPECT_TRUE(NextEnabled());

    Tick(1, false);
    EXPECT_EQ(TextOf("SelectMemory/Count"), "11 of 12");
    EXPECT_FALSE(NextEnabled());
    EXPECT_EQ(holidays[1]->TickNumber()->GetText(), "");
    Tick(3, true);  // takes the freed slot
    EXPECT_EQ(holidays[3]->TickNumber()->GetText(), "11");
    EXPECT_TRUE(NextEnabled());

    bool next = false;
    Control<UIGalleryController>("SelectMemory")->goNext().AddListener([&] { next = true; });
    Tap("SelectMemory/Next");
    EXPECT_TRUE(next);
    const auto& picked = UIGalleryController::SelectedAssets();
    ASSERT_EQ(picked.size(), 12u);
    EXPECT_EQ(picked[0], newest);
    EXPECT_EQ(picked[10], holidays[3]->AssetInfo());  // in the slot that holiday 1 left
    EXPECT_EQ(picked[11], holidays[2]->AssetInfo());
    // Next opened the page review with the picks as pages 1 to 12.
    Frames(kSettleFrames);
    EXPECT_TRUE(Control<UIView>("PageReview")->IsViewActive());
    EXPECT_EQ(Control<ReviewGallery>("PageReview")->GetPageAssets(), picked);
    EXPECT_EQ(TextOf("PageReview/Page12/Number"), "12");
    EXPECT_TRUE(Control<engine::RawImage>("PageReview/Page1/Picture")->Texture());
    // Every cell got its picture, made into the thumbnail folder.
    Frames(kSettleFrames);
    for (auto* cell : holidays) {
        EXPECT_TRUE(cell->Preview()->Texture()) << cell->AssetInfo()->originalPath;
    }
}

// Landscapes, portraits and screenshots alike: each row's picture is cut to
// its square, never squeezed into it.
TEST_F(SelectMemoryTest, AlbumRowsShowTheirPictureInItsOwnAspect) {
    StartSignedIn();
    Tap("Menu/CreateBook");
    // Waits longer than for the list alone, since the rows' pictures must have loaded as well.
    Frames(kSettleFrames * 3);
    const auto rows = Cells<UIAlbum>("Albums");
    ASSERT_EQ(rows.size(), 3u);
    for (auto* row : rows) {
        SCOPED_TRACE(row->NameText()->GetText());
        const auto* preview = row->Preview();
        ASSERT_TRUE(preview->Texture());
        const auto* rect = preview->GetRectTransform();
        // UVRect is the part of the texture shown, as fractions of its size. A 400 x 300 picture
        // in a square needs a width of 0.75 and a height of 1: 400 * 0.75 / 300 = 1, the square's
        // own ratio.
        const auto shown = preview->UVRect();
        EXPECT_FLOAT_EQ(rect->Width() / rect->Height(),
                        (static_cast<float>(preview->Texture().Width()) * shown.width) /
                            (static_cast<float>(preview->Texture().Height()) * shown.height));
    }
}

// A phone's odd files: the CMYK photo, the panorama past a texture's size,
// the PCM .mov and the long video are ordinary items of their kind; the cut
// and fake files say they cannot be used and refuse a tick, and the album's
// row, whose newest item is an empty video, shows the next item that reads.
TEST_F(SelectMemoryTest, OddFilesOfAPhoneArePickedOrRefusedInTheGrid) {
    device::DesktopGallery::SetFolder(QUILLORA_PHONE_GALLERY_DIR);
    StartSignedIn();
    Tap("Menu/CreateBook");
    Frames(kSettleFrames * 3);
    const auto rows = Cells<UIAlbum>("Albums");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->NameText()->GetText(), "Phone (8)");
    EXPECT_TRUE(rows[0]->Preview()->Texture());

    OpenAlbum(0);
    Frames(kSettleFrames * 3);
    struct Expected {
        bool usable;
        const char* duration;  // "" for a photo
    };
    const std::map<std::string, Expected> expected = {
        {"IMG_cmyk.jpg", {true, ""}},     {"PANO_huge.jpg", {true, ""}},
        {"VID_pcm.mov", {true, "00:04"}}, {"VID_long.mp4", {true, "00:40"}},
        {"IMG_cut.jpg", {false, ""}},     {"notes.jpg", {false, ""}},
        {"VID_cut.mp4", {false, ""}},     {"VID_empty.mp4", {false, ""}}};
    auto cells = Cells<UIThumbnail>("Photos");
    ASSERT_EQ(cells.size(), 8u);
    int picked = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string name =
            std::filesystem::path(cells[i]->AssetInfo()->originalPath).filename().string();
        SCOPED_TRACE(name);
        const Expected& want = expected.at(name);
        Tick(static_cast<int>(i), true);
        EXPECT_EQ(cells[i]->AssetInfo()->isChecked, want.usable);
        EXPECT_EQ(cells[i]->toggle()->IsOn(), want.usable);
        picked += want.usable;
        if (!want.usable) {
            EXPECT_EQ(cells[i]->DurationText()->GetText(), "Can't be used");
            EXPECT_FALSE(cells[i]->toggle()->Interactable());
            continue;
        }
        EXPECT_TRUE(cells[i]->Preview()->Texture());
        const bool video = *want.duration != '\0';
        EXPECT_EQ(cells[i]->AssetInfo()->mediaType == AssetInfo::MediaType::Video, video);
        if (video) {
            EXPECT_EQ(cells[i]->DurationText()->GetText(), want.duration);
        }
    }
    EXPECT_EQ(TextOf("SelectMemory/Count"), std::to_string(picked) + " of 12");
}

TEST_F(SelectMemoryTest, WithoutTheGalleryNothingIsListed) {
    // Refused before the scene starts, so the gallery is never readable during this test.
    device::GalleryPermission::SetGrants(false);
    StartSignedIn();
    Tap("Menu/CreateBook");
    Frames(kSettleFrames);
    EXPECT_TRUE(Cells<UIAlbum>("Albums").empty());
    // An empty pool shows that no cells were created at all, not that some were hidden.
    EXPECT_EQ(Grid("Albums")->PoolSize(), 0);
}

}  // namespace
}  // namespace quillora::scenes
