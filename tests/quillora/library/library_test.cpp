/*
 * Drives the library grid and the delete confirmation against a scripted backend, with two albums
 * that differ in role, title and cover colour. The fixture signs Ann in, lists both albums in the
 * manager and mirrors their links in the backend's tree. Tests open the grid with OnShow, let the
 * work settle through Frames, then act on tiles found by TileOf. A delete takes two steps that
 * meet in the manager's temporary slot: the tile's AlbumDelete puts the album there, and
 * OnButtonYes acts on it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "platform/engine/image_codec.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/web_worker.h"
#include "quillora/albums/album_manager.h"
#include "quillora/core/signed_in_state.h"
#include "quillora/library/my_library_grid.h"
#include "quillora/library/view_delete_album.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/patience.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing_support::RequestKind;

// Ann's library: a black album she made and a white untitled one she received,
// both with their covers already on this phone.
class LibraryTest : public ::testing::Test {
  protected:
    // The manager has to exist before the first call of Album(), which lists its album through it.
    // The roles in linked_albums repeat the types given to the local albums, so both sides agree
    // on who may delete what.
    LibraryTest() {
        backend->AnswerAutomatically(true);
        backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
        SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
        albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        mine = Album("mine", AlbumData::UserType::Creator, "Trip", CoverColor::Black);
        received = Album("received", AlbumData::UserType::Viewer, "", CoverColor::White);
        backend->SetTreeJson("users/u1",
                             R"({"linked_albums":{"mine":"creator","received":"viewer"}})");
        backend->SetTreeJson("albums/mine", R"({"version":"1"})");
        backend->SetTreeJson("albums/received", R"({"version":"1"})");
        grid = scene.CreateObject("Library")->AddComponent<MyLibraryGrid>();
        auto* content = engine::RectTransform::Ensure(scene.CreateObject("Content"));
        grid->SetContent(content);
        grid->SetTemplate([](engine::Object* parent) {
            auto* tile = parent->CreateChild("Tile");
            // Gives a tile one named child with a rect. The braces below are evaluated left to
            // right, so the children are created in the order SetParts takes them; the last two
            // stay plain objects that are switched on and off.
            auto part = [&](const char* name) {
                auto* object = tile->CreateChild(name);
                engine::RectTransform::Ensure(object);
                return object;
            };
            auto* item = tile->AddComponent<LibraryPreviewItem>();
            item->SetParts({part("Back")->AddComponent<engine::Image>(),
                            part("Cover")->AddComponent<engine::RawImage>(),
                            part("Custom")->AddComponent<engine::RawImage>(),
                            part("CoverText")->AddComponent<engine::Text>(),
                            part("Name")->AddComponent<engine::Text>(), part("Spinner"),
                            part("Unpublished")});
            return item;
        });
        confirm = scene.CreateObject("Delete")->AddComponent<ViewDeleteAlbum>();
    }
    // The signed-in state is static and outlives the fixture, so it is reset here or the next test
    // would start as Ann.
    ~LibraryTest() override { SignedInState::SetSignedOut(); }

    // Builds an album with a cover and one image page, writes the cover to disk and lists it. The
    // returned pointer is the listed one, which lets TileOf compare by identity.
    std::shared_ptr<AlbumData> Album(const std::string& id, AlbumData::UserType type,
                                     const std::string& title, CoverColor color) {
        auto album = std::make_shared<AlbumData>();
        album->AddUser(id, type).MakeCover(title, color).AddCreationData("12/24/2026");
        album->AddCoverUrl("https://storage.test/" + id + "/0.jpg");
        album->AddPage("1", "https://storage.test/" + id + "/1.jpg", AlbumData::PageType::Image);
        std::string error;
        // 2 x 2 pixels of 4 bytes make the 16 bytes, all 200: a tiny but real JPEG that the grid
        // can decode.
        const auto jpeg = engine::EncodeJpeg({2, 2, std::vector<std::uint8_t>(16, 200)}, 80, error);
        std::ofstream(album->CoverImagePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
        // An album reaches the list by way of the temporary slot. The null at the end empties the
        // slot again, which the test of a confirmation without an album depends on.
        albums->MoveAlbumToTempWithoutDeleting(album);
        albums->CopyAlbumTempToList();
        albums->MoveAlbumToTemp(nullptr);
        return album;
    }
    // Waits for the web worker before each frame, so that finished work is there for the frame to
    // pick up. Work that takes several rounds needs a higher count.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::WebWorker::Instance().WaitUntilIdle(testing_support::Patience);
            scene.RunFrames(1);
        }
    }
    // Returns null when the album has no tile; the tests use the result unchecked, so call it
    // while the album is still shown.
    LibraryPreviewItem* TileOf(const std::shared_ptr<AlbumData>& album) const {
        for (auto* tile : grid->Items()) {
            if (tile->Album() == album) return tile;
        }
        return nullptr;
    }
    std::vector<std::string> Requests(RequestKind kind) const {
        std::vector<std::string> paths;
        for (const auto& request : backend->Requests(kind)) paths.push_back(request.path);
        return paths;
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    AlbumManager* albums = nullptr;
    std::shared_ptr<AlbumData> mine, received;
    MyLibraryGrid* grid = nullptr;
    ViewDeleteAlbum* confirm = nullptr;
};

TEST_F(LibraryTest, TilesShowEachAlbumInItsCoverColours) {
    grid->OnShow();
    Frames(5);
    ASSERT_EQ(grid->Items().size(), 2u);
    const auto& black = TileOf(mine)->GetParts();
    EXPECT_EQ(black.backImage->GetColor(), (engine::Color{0.13f, 0.13f, 0.13f, 1.0f}));
    EXPECT_EQ(black.textCover->GetColor(), engine::Color::White());
    EXPECT_EQ(black.textName->GetText(), "Trip");
    EXPECT_TRUE(black.rawImage->Texture());
    EXPECT_FALSE(black.loadingCircle->ActiveSelf());
    const auto& white = TileOf(received)->GetParts();
    EXPECT_EQ(white.backImage->GetColor(), engine::Color::White());
    EXPECT_EQ(white.textCover->GetText(), "");
    EXPECT_EQ(white.textName->GetText(), "12/24/2026");  // no title: the date

    // Copied before hiding: the tile goes with OnHide, and `black` refers into it. The copy can
    // still tell that the texture was destroyed and not leaked.
    const auto texture = black.rawImage->Texture();
    grid->OnHide();
    Frames(1);
    EXPECT_TRUE(grid->Items().empty());
    EXPECT_TRUE(texture.IsDestroyed());
}

TEST_F(LibraryTest, DeletingAReceivedAlbumTakesOnlyTheLinkAndTheLocalFolder) {
    grid->OnShow();
    Frames(5);
    TileOf(received)->AlbumDelete();
    EXPECT_EQ(albums->AlbumTemp(), received);
    EXPECT_EQ(albums->AlbumsCount(), 1);  // out of the list at once
    confirm->OnButtonYes();
    Frames(5);
    EXPECT_EQ(grid->Items().size(), 1u);
    EXPECT_FALSE(fs::exists(received->GetAlbumDirectory()));
    // ElementsAre allows exactly this one removal. The album's record belongs to its creator, so
    // it must still be in the tree; a missing path would read as "null".
    EXPECT_THAT(Requests(RequestKind::DatabaseRemove),
                ::testing::ElementsAre("users/u1/linked_albums/received"));
    EXPECT_NE(backend->TreeJson("albums/received"), "null");
    EXPECT_TRUE(Requests(RequestKind::StorageDelete).empty());
    grid->Reload();  // the deleted tile is not released twice
    Frames(2);
    EXPECT_EQ(grid->Items().size(), 1u);
}

TEST_F(LibraryTest, DeletingAnAlbumOfOnesOwnTakesTheRecordAndTheStoredFilesToo) {
    grid->OnShow();
    Frames(5);
    TileOf(mine)->AlbumDelete();
    confirm->OnButtonYes();
    Frames(5);
    EXPECT_FALSE(fs::exists(mine->GetAlbumDirectory()));
    // Both removals are required and no others, in either order, since the order is no part of the
    // promise.
    EXPECT_THAT(Requests(RequestKind::DatabaseRemove),
                ::testing::UnorderedElementsAre("users/u1/linked_albums/mine", "albums/mine"));
    // Contains leaves room for further deletes, such as the cover's; the page's file is the one
    // that must be among them.
    EXPECT_THAT(Requests(RequestKind::StorageDelete), ::testing::Contains("albums/mine/1.jpg"));
    EXPECT_EQ(grid->Items().size(), 1u);
}

// No tile was asked to delete, so the slot is still empty from the setup and Yes has nothing to
// act on.
TEST_F(LibraryTest, AConfirmationWithoutAnAlbumDoesNothing) {
    grid->OnShow();
    Frames(5);
    confirm->OnButtonYes();
    Frames(2);
    EXPECT_EQ(grid->Items().size(), 2u);
    EXPECT_TRUE(backend->Requests(RequestKind::DatabaseRemove).empty());
}

}  // namespace
}  // namespace quillora
