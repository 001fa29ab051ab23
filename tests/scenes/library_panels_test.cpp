/*
 * Checks sharing a book from the library, from the tile's button to the text handed to the
 * device's share sheet. The fixture puts the album, the user's link to it and its cover in place
 * before the scene starts, because the start-up reads them. The test then taps through the panels
 * and checks that the library and the stored link are unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/share_sheet.h"
#include "platform/engine/image_codec.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/creation/album_share.h"
#include "tests/scenes/main_scene_fixture.h"

namespace quillora::scenes {
namespace {

using testing_support::RequestKind;

// Ann's library holds one book she received; the start-up reads it from the service.
class LibraryPanelsTest : public MainSceneTest {
  protected:
    // The base constructor has already run, so the backend can be filled here.
    LibraryPanelsTest() {
        device::ShareSheet::Clear();
        AlbumData album;
        album.AddUser("trip", AlbumData::UserType::Viewer);
        album.AddCover("https://storage.test/trip/0.jpg", "Trip", "white");
        album.deeplink = "https://qui.link/trip";
        backend->SetTreeJson("albums/trip", DatabaseManager::RecordJson(album));
        backend->SetTreeJson("users/u1", R"({"linked_albums":{"trip":"viewer"}})");
        // Its cover is on this phone already: the tile reads no address.
        std::string error;
        // Four pixels at 4 bytes each make the 16 bytes of this plain image.
        const auto jpeg = engine::EncodeJpeg({2, 2, std::vector<std::uint8_t>(16, 200)}, 80, error);
        // The directory has to exist first, as an ofstream does not create it. The temporary
        // stream closes at the end of its statement, so the file is complete before a test starts
        // the scene.
        std::filesystem::create_directories(album.GetAlbumDirectory());
        std::ofstream(album.CoverImagePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
    }
    // The share sheet's record is static, so it is cleared here too and does not reach the next
    // test.
    ~LibraryPanelsTest() override { device::ShareSheet::Clear(); }

    static bool Shown(const char* panel) { return Control<UIView>(panel)->IsViewActive(); }
};

TEST_F(LibraryPanelsTest, ATilesShareOpensTheSharePanelOverTheLibraryForItsAlbum) {
    StartSignedIn();
    Tap("Menu/Library");
    ASSERT_TRUE(Shown("Library"));
    Tap("Library/Books/Content/Tile/Share");
    EXPECT_TRUE(Shown("ShareAlbum"));
    auto* albums = AlbumManager::Instance();
    ASSERT_NE(albums->AlbumTemp(), nullptr);
    EXPECT_EQ(albums->AlbumTemp()->Id(), "trip");
    EXPECT_EQ(albums->AlbumsCount(), 1) << "sharing keeps the book in the library";

    // The panel's button takes the tap, so it is drawn over the library.
    Tap("ShareAlbum/Share");
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(kAlbumInvitationText) + "\nhttps://qui.link/trip");
    // The user's role in the album is still the one the constructor stored.
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/trip"), R"("viewer")");

    Tap("ShareAlbum/Close");
    EXPECT_FALSE(Shown("ShareAlbum"));
    EXPECT_TRUE(Shown("Library"));
}

}  // namespace
}  // namespace quillora::scenes
