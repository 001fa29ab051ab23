/*
 * Runs the library's panels inside the main scene, from the tap on a control to what is left in
 * the backend's tree, the share sheet and the album manager. Books are written to the backend with
 * AddBook before StartSignedIn, because the start-up reads the list from there; the unpublished
 * book is instead put straight into the manager afterwards. Share, delete, view and publish all
 * start from a tile and pass their album to the next screen through the manager's temporary slot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/device/share_sheet.h"
#include "platform/engine/image_codec.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/ar/ar_view.h"
#include "quillora/creation/album_share.h"
#include "quillora/library/my_library_grid.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

using testing_support::RequestKind;

// Ann's library holds one book she received; the start-up reads it from the service.
class LibraryPanelsTest : public MainSceneTest {
  protected:
    // Starts from an empty list of links; AddBook then writes each link as a child below it.
    LibraryPanelsTest() {
        device::ShareSheet::Clear();
        backend->SetTreeJson("users/u1", R"({"linked_albums":""})");
        AddBook("trip", "Trip");
    }
    // A book Ann received, its cover on this phone already: the tile reads no address.
    void AddBook(const std::string& id, const std::string& title,
                 AlbumData::UserType role = AlbumData::UserType::Viewer) {
        // A throwaway album that supplies the record's JSON, the role's name and the cover's path;
        // the library gets its own album from the service.
        AlbumData album;
        album.AddUser(id, role);
        album.AddCover("https://storage.test/" + id + "/0.jpg", title, "white");
        album.deeplink = "https://qui.link/" + id;
        backend->SetTreeJson("albums/" + id, DatabaseManager::RecordJson(album));
        // The value is JSON, so the role needs its own quotes: a viewer is stored as "viewer" with
        // the quotes included, as the tests read it back.
        backend->SetTreeJson("users/u1/linked_albums/" + id, "\"" + album.UserTypeStr() + "\"");
        std::string error;
        const auto jpeg = engine::EncodeJpeg({2, 2, std::vector<std::uint8_t>(16, 200)}, 80, error);
        // An output stream creates no folders, so without this the cover would silently not be
        // written.
        std::filesystem::create_directories(album.GetAlbumDirectory());
        std::ofstream(album.CoverImagePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    ~LibraryPanelsTest() override { device::ShareSheet::Clear(); }

    static bool Shown(const char* panel) { return Control<UIView>(panel)->IsViewActive(); }
};

TEST_F(LibraryPanelsTest, ATilesShareOpensTheSharePanelOverTheLibraryForItsAlbum) {
    StartSignedIn();
    Tap("Menu/Library");
    ASSERT_TRUE(Shown("Library"));
    // The path names no particular tile, which is enough here because "trip" is the one book
    // listed.
    Tap("Library/Books/Content/Tile/Share");
    EXPECT_TRUE(Shown("ShareAlbum"));
    auto* albums = AlbumManager::Instance();
    ASSERT_NE(albums->AlbumTemp(), nullptr);
    EXPECT_EQ(albums->AlbumTemp()->Id(), "trip");
    // Sharing fills the slot as deleting does, but unlike deleting it must not take the book off
    // the list.
    EXPECT_EQ(albums->AlbumsCount(), 1) << "sharing keeps the book in the library";

    // The panel's button takes the tap, so it is drawn over the library.
    Tap("ShareAlbum/Share");
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    // The text is the invitation, a line break and the deeplink that AddBook stored in the record,
    // so the link has survived the trip through the service.
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(kAlbumInvitationText) + "\nhttps://qui.link/trip");
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/trip"), R"("viewer")");

    Tap("ShareAlbum/Close");
    EXPECT_FALSE(Shown("ShareAlbum"));
    EXPECT_TRUE(Shown("Library"));
}

TEST_F(LibraryPanelsTest, EveryBookIsWithinTheScrolledContentAndADeleteClosesTheGap) {
    // Eight books and the fixture's "trip" make the nine tiles expected below.
    for (int n = 1; n <= 8; ++n) AddBook("book" + std::to_string(n), "Book");
    StartSignedIn();
    Tap("Menu/Library");
    auto* content = Control<engine::RectTransform>("Library/Books/Content");
    auto* grid = Control<MyLibraryGrid>("Library");
    // Reads the grid's items anew at each call, so the same lambda gives the places before and
    // after the delete.
    const auto Positions = [&] {
        std::vector<glm::vec2> positions;
        for (auto* tile : grid->Items()) {
            positions.push_back(
                engine::RectTransform::Ensure(tile->GetObject())->AnchoredPosition());
        }
        return positions;
    };
    const auto before = Positions();
    ASSERT_EQ(before.size(), 9u);
    float lowest = 0.0f;
    for (auto* tile : grid->Items()) {
        const auto* rect = engine::RectTransform::Ensure(tile->GetObject());
        // Tiles are placed downwards with negative y, so the lower edge is -y plus the height: a
        // tile at y -300 with height 200 ends at 500.
        lowest = std::max(lowest, -rect->AnchoredPosition().y + rect->SizeDelta().y);
    }
    EXPECT_GE(content->SizeDelta().y, lowest) << "the last row can be scrolled to";
    // An upper bound as well, so that content far too tall, with a long empty stretch below the
    // books, fails too.
    EXPECT_LE(content->SizeDelta().y, lowest + 100.0f);

    const float height = content->SizeDelta().y;
    grid->Items()[2]->AlbumDelete();
    scene.RunFrames(1);
    Tap("DeleteAlbum/Yes");
    const auto after = Positions();
    ASSERT_EQ(after.size(), 8u);
    // Place by place, the eight remaining tiles stand where the first eight stood: the two before
    // the deleted one did not move, and the six after it moved up by one. The ninth place is
    // empty.
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, before[i].x) << i;
        EXPECT_EQ(after[i].y, before[i].y) << i;
    }
    // The height shrinks because the ninth tile was alone in its row; with other numbers of books
    // a delete can leave the row count as it was.
    EXPECT_LT(content->SizeDelta().y, height) << "a row fewer";
}

TEST_F(LibraryPanelsTest, ADeletedReceivedBookStaysDeletedAtTheNextSignInReport) {
    StartSignedIn();
    Tap("Menu/Library");
    Tap("Library/Books/Content/Tile/Delete");
    Tap("DeleteAlbum/Yes");
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/trip"), "null");
    // What every sign-in report does with a received book in the slot.
    AlbumManager::Instance()->UploadAlbumDeeplinkToUser();
    scene.RunFrames(kSettleFrames);
    // Null after the report too: the upload did not write the link of the deleted book back.
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/trip"), "null");
    EXPECT_EQ(AlbumManager::Instance()->AlbumsCount(), 0);
}

TEST_F(LibraryPanelsTest, ViewOpensOwnAndReceivedBooksThroughTheirDownloadScreenInAR) {
    AddBook("mine", "Mine", AlbumData::UserType::Creator);
    StartSignedIn();
    auto* grid = Control<MyLibraryGrid>("Library");
    // The second round checks that the first left the screens usable, and that a creator's book
    // takes the same way as a received one.
    for (const char* id : {"trip", "mine"}) {
        SCOPED_TRACE(id);
        Tap("Menu/Library");
        for (auto* tile : grid->Items()) {
            if (tile->Album()->Id() == id) tile->AlbumView();
        }
        scene.RunFrames(1);
        EXPECT_TRUE(Shown("OpenBook"));
        ASSERT_NE(AlbumManager::Instance()->AlbumTemp(), nullptr);
        EXPECT_EQ(AlbumManager::Instance()->AlbumTemp()->Id(), id);
        // The cover is on disk and the record has no pages, so the download screen has nothing to
        // fetch and should pass on to AR well within 600 frames.
        scene.RunUntil([] { return Shown("ARView"); }, 600);
        scene.RunFrames(kSettleFrames);
        EXPECT_FALSE(Shown("OpenBook"));
        Control<ARView>("ARView")->SetActivePointAt(ARView::UIStage::Idle);
        Tap("ARView/Close");
        EXPECT_FALSE(Shown("ARView"));
        // Back to the menu, where the next round starts with its tap.
        Tap("Library/Back");
    }
}

TEST_F(LibraryPanelsTest, AnUnpublishedBookIsMarkedAndPublishAgainPublishesIt) {
    StartSignedIn();
    // Made on this phone earlier in the run; its publication did not end.
    auto made = std::make_shared<AlbumData>();
    // Added after the sign-in and unknown to the backend, so the link reads "null" until the
    // publication writes it.
    made->AddUser("made", AlbumData::UserType::Creator).MakeCover("Made", CoverColor::White);
    made->unpublished = true;
    std::filesystem::create_directories(made->GetAlbumDirectory());
    std::filesystem::copy_file(AlbumData::AlbumDirectoryOf("trip") / "0.jpg",
                               made->CoverImagePath());
    // Twelve pages with an empty address, as none has been uploaded, but each with a file on disk
    // for the publication to send. The cover is borrowed from "trip".
    for (int n = 1; n <= 12; ++n) {
        made->AddPage(std::to_string(n), "", AlbumData::PageType::Image);
        std::ofstream(made->PagePath(n, AlbumData::PageType::Image)) << "page " << n;
    }
    auto* albums = AlbumManager::Instance();
    // The album goes into the slot first because AlbumTempToList lists what the slot holds.
    albums->MoveAlbumToTempWithoutDeleting(made);
    albums->AlbumTempToList();
    Tap("Menu/Library");
    LibraryPreviewItem* tile = nullptr;
    for (auto* item : Control<MyLibraryGrid>("Library")->Items()) {
        // Compares two truth values, so it fails both when the mark is missing on this book and
        // when it shows on another.
        EXPECT_EQ(item->GetObject()->FindChild("Unpublished")->ActiveSelf(), item->Album() == made);
        if (item->Album() == made) tile = item;
    }
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/made"), "null");

    tile->AlbumPublish();
    scene.RunUntil([] { return FindControl("Complete/AllDone")->ActiveInHierarchy(); }, 600);
    scene.RunFrames(kSettleFrames);
    EXPECT_FALSE(Shown("Library"));
    // The flag is cleared on the very object the test made, so the library's album and this one
    // are the same, not copies.
    EXPECT_FALSE(made->unpublished);
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/made"), R"("creator")");
}

}  // namespace
}  // namespace quillora::scenes
