/*
 * Drives the application's main scene through its own controls, from the gallery pickers over page
 * review and cover design to the published album, with the real service behind it. Each step
 * depends on the screen the previous tap opened, so the tests let frames settle after taps before
 * they look at anything. The first test compares the files the service serves with the ones made
 * on the device, byte for byte. The second feeds unusual pictures and videos through the same path
 * and inspects the resulting page files.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/device/desktop_android.h"
#include "platform/device/desktop_gallery.h"
#include "platform/device/gallery_permission.h"
#include "platform/device/java_bridge.h"
#include "platform/device/picture_file.h"
#include "platform/device/share_sheet.h"
#include "platform/engine/application.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/thread_pool.h"
#include "platform/engine/ui/text.h"
#include "platform/engine/ui/toggle.h"
#include "platform/engine/video_probe.h"
#include "platform/engine/web_request.h"
#include "platform/engine/web_worker.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/core/local_saver.h"
#include "quillora/creation/album_share.h"
#include "quillora/creation/gallery/gallery_plugin_android.h"
#include "quillora/creation/review_gallery.h"
#include "quillora/creation/ui_album.h"
#include "quillora/creation/ui_gallery_controller.h"
#include "quillora/creation/ui_thumbnail.h"
#include "quillora/ui/ui_button.h"
#include "quillora/ui/ui_view.h"
#include "scenes/main_scene.h"
#include "scenes/scene_lookup.h"
#include "tests/integration/live_backend.h"
#include "tests/integration/settled_frames.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_dir.h"

namespace quillora {
namespace {

using Bytes = std::vector<std::uint8_t>;
using scenes::Control;
using scenes::FindControl;

// The application's scene on an Android phone whose gallery is the sample
// folder, against the real service, with the creator signed in.
class MakingABookTest : public testing_support::LiveBackend {
  protected:
    // The frames run after each tap, before the next control is looked up or read.
    static constexpr int kSettleFrames = 60;

    MakingABookTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        device::DesktopGallery::SetFolder(QUILLORA_SAMPLE_GALLERY_DIR);
        device::InstallDesktopAndroid();
        // The permission, the plugin's queues, the share sheet and the two saved flags outlive a
        // single test, so each run sets them to a known start.
        device::GalleryPermission::Reset();
        GalleryPluginAndroid::ResetQueues();
        device::ShareSheet::Clear();
        LocalSaver::SetBool(LocalSaver::SaverVar::FirstStart, false);
        LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, false);
        scenes::RegisterMainScene();
        // Pages and screenshots need a renderer, and this one is started without a window.
        std::string error;
        if (!engine::Renderer::StartHeadless(&error)) ADD_FAILURE() << "no renderer: " << error;
    }
    ~MakingABookTest() override {
        // Work still running in the pool could reach the queues, the Java classes or the renderer
        // taken down below, so it is waited for first. The base class drops the client after this
        // body.
        engine::ThreadPool::Instance().WaitUntilIdle();
        GalleryPluginAndroid::ResetQueues();
        device::java::RemoveAllClasses();
        device::DesktopGallery::SetFolder({});
        engine::Renderer::Stop();
    }

    void Frames(int count) { testing_support::RunSettledFrames(scene, count); }
    void Shot(const std::string& name) { testing_support::ShootScreen(scene, "creation", name); }
    void Tap(const std::string& path) {
        // A fatal assertion leaves just this helper, not the test that called it; the failure is
        // recorded and the test carries on.
        ASSERT_NE(FindControl(path), nullptr) << path;
        scenes::TapControl(path);
        Frames(kSettleFrames);
    }
    template <typename Cell>
    static std::vector<Cell*> Cells(const std::string& list) {
        std::vector<Cell*> cells;
        // Reads the list's children in the order they are shown, so an index in a test is a
        // position on the screen. The cells belong to the scene; the helpers below ask for them
        // anew on each call and do not keep them.
        auto* content = FindControl(list + "/Content");
        for (int i = 0; i < content->GetTransform()->ChildCount(); ++i) {
            cells.push_back(
                content->GetTransform()->GetChild(i)->GetObject()->GetComponent<Cell>());
        }
        return cells;
    }
    // Opens album `index` of a picker ("SelectMemory" or "SelectPhoto").
    void OpenAlbum(const std::string& picker, int index) {
        // Invokes the row's click directly instead of tapping a point, so it does not matter
        // whether the row is scrolled into view.
        Cells<UIAlbum>(picker + "/Lists/Albums")[index]
            ->GetComponent<UIButton>()
            ->OnClick()
            .Invoke();
        Frames(kSettleFrames);
    }
    // The row of the album whose name starts with `name` (rows go by size).
    static int AlbumRow(const std::string& picker, const std::string& name) {
        const auto rows = Cells<UIAlbum>(picker + "/Lists/Albums");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A find from the end limited to position 0 is a starts-with test. The " (" closes the
            // name: "Phone" matches "Phone (8)" but not "Phone 2 (8)".
            if (rows[i]->NameText()->GetText().rfind(name + " (", 0) == 0)
                return static_cast<int>(i);
        }
        ADD_FAILURE() << "no album " << name;
        return 0;
    }
    void Tick(const std::string& picker, int cell) {
        // Sets the toggle to on, so ticking a cell twice does not clear it. The picker may still
        // refuse the asset, which the second test relies on.
        Cells<UIThumbnail>(picker + "/Lists/Photos")[cell]->toggle()->SetIsOn(true);
        Frames(1);
    }
    static Bytes FileBytes(const std::filesystem::path& file) {
        // A missing file gives an empty result and no error, so the tests check that the bytes are
        // not empty before comparing them.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(MakingABookTest, TwelvePickedMemoriesArePublishedAndReadBackByteForByte) {
    auto creator = SignedUpDevice("Ann", "ann@example.test");
    Use(creator);
    engine::SceneManager::LoadScene(scenes::kMainSceneName);
    // The splash view is missing until the scene has loaded, hence the null check before asking
    // whether it has gone.
    ASSERT_TRUE(RunUntil([] {
        auto* splash = Control<UIView>("Splash");
        return splash && !splash->IsViewActive();
    }));
    Frames(kSettleFrames);

    // Twelve: the nine of the first album and three of the second.
    Tap("Menu/CreateBook");
    Frames(kSettleFrames * 3);  // the album rows' pictures are made first
    Shot("1-select-memory-albums");
    OpenAlbum("SelectMemory", 0);
    for (int i = 0; i < 9; ++i) Tick("SelectMemory", i);
    Tap("SelectMemory/Back");
    OpenAlbum("SelectMemory", 1);
    for (int i = 0; i < 3; ++i) Tick("SelectMemory", i);
    // Shows that the nine from the first album still count after going back and opening the
    // second.
    ASSERT_EQ(Control<engine::Text>("SelectMemory/Count")->GetText(), "12 of 12");
    Shot("2-select-memory-photos");
    Tap("SelectMemory/Next");
    ASSERT_TRUE(Control<UIView>("PageReview")->IsViewActive());

    // The first two pages swapped by two taps.
    const auto picked = UIGalleryController::SelectedAssets();
    Tap("PageReview/Page1");
    Tap("PageReview/Page2");
    const auto pages = Control<ReviewGallery>("PageReview")->GetPageAssets();
    ASSERT_EQ(pages.size(), 12u);
    // Both halves are checked, because a page copied over the other would pass one of them.
    EXPECT_EQ(pages[0], picked[1]);
    EXPECT_EQ(pages[1], picked[0]);
    Shot("3-page-review");
    Tap("PageReview/Next");
    ASSERT_TRUE(Control<UIView>("CoverDesign")->IsViewActive());
    Tap("CoverDesign/Cover/Photo");
    // The cover has a picker of its own, SelectPhoto, with its own lists.
    OpenAlbum("SelectPhoto", 1);
    Tick("SelectPhoto", 0);
    Frames(kSettleFrames);
    // Preview can be pressed only once the cover has its photo, so this has to hold before the tap
    // further down.
    ASSERT_TRUE(Control<UIButton>("CoverDesign/Preview")->Interactable());

    // Preview makes the page files, then the completion screen publishes them.
    Shot("4-cover-design");
    Tap("CoverDesign/Preview");
    // The completion screen can be up before publishing has ended, so the wait also asks for the
    // album to be in the manager's list.
    ASSERT_TRUE(RunUntil([] {
        return Control<UIView>("Complete")->IsViewActive() &&
               AlbumManager::Instance()->AlbumsCount() == 1;
    }));
    Frames(1);
    EXPECT_TRUE(FindControl("Complete/AllDone")->ActiveInHierarchy());
    // The album as this device made it; its files are the reference for what the service returns.
    auto album = AlbumManager::Instance()->AlbumTemp();
    ASSERT_NE(album, nullptr);
    const std::string albumId = album->Id();
    EXPECT_EQ(album->deeplink.rfind(service.LinkDomain() + "/", 0), 0u) << album->deeplink;

    // The link to the creator is written after the record's callback: it lands a little later.
    DatabaseManager::AlbumList listed;
    ASSERT_TRUE(RunUntil([&] {
        // The callback keeps its own hold on the answer, so it may come after this round has
        // ended.
        auto answer = std::make_shared<std::optional<DatabaseManager::AlbumList>>();
        DatabaseManager::GetAllUserAlbums(
            creator.userId, [answer](DatabaseManager::AlbumList list) { *answer = list; });
        // Without an answer the outer wait stops too, and the size check after it reports the
        // empty list.
        if (!RunUntil([&] { return answer->has_value(); })) return true;
        listed = **answer;
        return !listed.empty();
    }));
    ASSERT_EQ(listed.size(), 1u);
    const auto& record = listed[0];
    EXPECT_EQ(record->Id(), albumId);
    EXPECT_EQ(record->UserTypeStr(), "creator");
    EXPECT_EQ(record->deeplink, album->deeplink);

    const Bytes cover = FileBytes(album->CoverImagePath());
    ASSERT_FALSE(cover.empty());
    // Fetches the address from the record that was read back, so the upload, the stored address
    // and the serving are all covered by one comparison.
    EXPECT_EQ(Fetched(record->CoverImageUrl()), cover);
    for (int n = 1; n <= 12; ++n) {
        // Pages count from 1 and the reviewed assets from 0, so page 1 is compared with pages[0],
        // the asset that was swapped to the front.
        const auto page = record->GetPage(n);
        ASSERT_TRUE(page.has_value()) << n;
        const bool video = page->type == AlbumData::PageType::Video;
        EXPECT_EQ(video, pages[n - 1]->mediaType == AssetInfo::MediaType::Video) << n;
        // The page number and the kind make the file's name: page 3 is 3.mp4 as a video and 3.jpg
        // as a picture.
        const Bytes local =
            FileBytes(album->GetAlbumDirectory() / (std::to_string(n) + (video ? ".mp4" : ".jpg")));
        // Two empty results would compare equal, so an empty local file has to fail here.
        ASSERT_FALSE(local.empty()) << n;
        EXPECT_EQ(Fetched(page->urlMedia), local) << "page " << n;
    }

    Shot("5-complete");
    Tap("Complete/Share");
    // Exactly one share is expected: the sheet was cleared when the fixture was made.
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(kAlbumInvitationText) + "\n" + album->deeplink);

    Tap("Complete/Back");
    Tap("Menu/Library");
    Frames(kSettleFrames);
    Shot("6-library");

    // Catches errors that were logged along the way while the screens still went on.
    for (const auto& line : testing_support::LevelledLines(scene.Log())) {
        EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
    }
}

// The odd files of a phone beside ordinary camera shots: the good ones make
// pages of their kind (an upright photo, a video trimmed to fifteen seconds or
// kept whole when shorter) and the broken ones are refused by the picker.
TEST_F(MakingABookTest, APhonesOddFilesMakeTheirPagesAndItsBrokenOnesAreRefused) {
    // A gallery of its own, since the files below are copied, added to and given new times, which
    // must not touch the shared sample folders.
    const testing_support::TempDir gallery;
    for (const char* album : {"Camera", "Phone"}) {
        // One side is made a std::string so that the text is compared; two plain character
        // pointers would compare addresses.
        const std::filesystem::path from =
            std::filesystem::path(album == std::string("Phone") ? QUILLORA_PHONE_GALLERY_DIR
                                                                : QUILLORA_SAMPLE_GALLERY_DIR) /
            album;
        std::filesystem::copy(from, gallery.Path() / album,
                              std::filesystem::copy_options::recursive);
    }
    // Eight camera shots to make twelve pages with the phone's four good files,
    // older than those.
    std::filesystem::copy(gallery.Path() / "Camera/IMG_0001.jpg",
                          gallery.Path() / "Camera/IMG_0001_copy.jpg");
    // The copies in Phone keep a time of about now, so a full day puts the camera shots clearly
    // behind them.
    for (const auto& file : std::filesystem::directory_iterator(gallery.Path() / "Camera")) {
        std::filesystem::last_write_time(
            file.path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    }
    // Replaces the sample folder set by the fixture, and has to happen before the scene loads and
    // reads the gallery.
    device::DesktopGallery::SetFolder(gallery.Path());
    auto creator = SignedUpDevice("Ann", "ann@example.test");
    Use(creator);
    engine::SceneManager::LoadScene(scenes::kMainSceneName);
    ASSERT_TRUE(RunUntil([] {
        auto* splash = Control<UIView>("Splash");
        return splash && !splash->IsViewActive();
    }));
    Frames(kSettleFrames);

    Tap("Menu/CreateBook");
    Frames(kSettleFrames * 3);
    // Found by name, because the rows are ordered by size and the position depends on how many
    // files each folder has.
    OpenAlbum("SelectMemory", AlbumRow("SelectMemory", "Phone"));
    Frames(kSettleFrames * 2);
    const std::set<std::string> good = {"IMG_cmyk.jpg", "PANO_huge.jpg", "VID_pcm.mov",
                                        "VID_long.mp4"};
    auto phone = Cells<UIThumbnail>("SelectMemory/Lists/Photos");
    // Four good files and four broken ones. The broken ones are listed as well and are refused
    // only when ticked.
    ASSERT_EQ(phone.size(), 8u);
    for (std::size_t i = 0; i < phone.size(); ++i) {
        // Every cell is ticked, good or not, and the asset's own flag then tells whether the
        // picker took it.
        Tick("SelectMemory", static_cast<int>(i));
        const auto name = std::filesystem::path(phone[i]->AssetInfo()->originalPath).filename();
        EXPECT_EQ(phone[i]->AssetInfo()->isChecked, good.count(name.string()) == 1) << name;
    }
    Tap("SelectMemory/Back");
    OpenAlbum("SelectMemory", AlbumRow("SelectMemory", "Camera"));
    for (int i = 0; i < 8; ++i) Tick("SelectMemory", i);
    // Four from the phone and eight from the camera; a broken file that had slipped in would
    // change which assets make up the twelve.
    ASSERT_EQ(Control<engine::Text>("SelectMemory/Count")->GetText(), "12 of 12");
    Tap("SelectMemory/Next");
    // Read while the review is open, to know later which source file became which page number.
    const auto pages = Control<ReviewGallery>("PageReview")->GetPageAssets();
    Tap("PageReview/Next");
    Tap("CoverDesign/Cover/Photo");
    OpenAlbum("SelectPhoto", AlbumRow("SelectPhoto", "Camera"));
    Tick("SelectPhoto", 0);
    Frames(kSettleFrames);
    Tap("CoverDesign/Preview");
    ASSERT_TRUE(RunUntil([] {
        return Control<UIView>("Complete")->IsViewActive() &&
               AlbumManager::Instance()->AlbumsCount() == 1;
    }));
    Frames(1);
    EXPECT_TRUE(FindControl("Complete/AllDone")->ActiveInHierarchy());
    Shot("phone-complete");

    const auto album = AlbumManager::Instance()->AlbumTemp();
    ASSERT_NE(album, nullptr);
    struct Page {
        const char* video;  // "" for a photo
        double seconds;
    };
    // Keyed by the source file's name. The long video is cut to 15 seconds, while the .mov keeps
    // its 4 seconds and becomes an mp4 page.
    const std::map<std::string, Page> expected = {{"IMG_cmyk.jpg", {"", 0}},
                                                  {"PANO_huge.jpg", {"", 0}},
                                                  {"VID_pcm.mov", {"mp4", 4}},
                                                  {"VID_long.mp4", {"mp4", 15}}};
    // Counts the odd files met in the loop; if none of the names matched, the loop would otherwise
    // pass without checking anything.
    int checked = 0;
    for (int n = 1; n <= 12; ++n) {
        const std::string name = std::filesystem::path(pages[n - 1]->originalPath).filename();
        const auto want = expected.find(name);
        // The camera shots are there to fill the book and are not inspected.
        if (want == expected.end()) continue;
        SCOPED_TRACE(name);
        ++checked;
        // Only whether the text is empty is used: empty means a photo.
        const bool video = *want->second.video != '\0';
        EXPECT_EQ(pages[n - 1]->mediaType == AssetInfo::MediaType::Video, video);
        if (!video) {
            // An empty text from the loader means that the picture was read, so a failure prints
            // its reason.
            engine::PixelImage picture;
            ASSERT_EQ(device::LoadUprightPicture(album->PagePath(n, AlbumData::PageType::Image), 0,
                                                 0, picture),
                      "");
            // The whole photo, its longer side the page's 1000 pixels.
            ASSERT_EQ(std::max(picture.width, picture.height), 1000);
            // The red value of the middle pixel in row y, at four bytes a pixel. With a width of
            // 1000, row 2 starts at pixel 2000, the middle is pixel 2500 and its red is byte
            // 10000.
            const auto red = [&](int y) {
                return int{
                    picture.pixels[(std::size_t(y) * picture.width + picture.width / 2) * 4]};
            };
            // Compares the third row from the top with the third from the bottom. A page saved
            // upside down would have the bright bar at the bottom and fail.
            EXPECT_GT(red(2), red(picture.height - 3) + 60) << "the bright top bar is on top";
            continue;
        }
        std::string error;
        const auto properties =
            engine::ProbeVideo(album->PagePath(n, AlbumData::PageType::Video).string(), error);
        // Asserted because the duration is read through this result on the next line.
        ASSERT_TRUE(properties) << error;
        // Half a second of tolerance allows for cuts that fall on frame boundaries: the long video
        // passes from 14.5 to 15.5 seconds.
        EXPECT_NEAR(properties->durationSeconds, want->second.seconds, 0.5);
    }
    // All four odd files have to be found among the twelve pages.
    EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace quillora
