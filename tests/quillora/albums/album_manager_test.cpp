/*
 * Drives an AlbumManager component against a scripted backend and a temporary data folder,
 * checking its ordered album list and its single temporary slot. A typical test seeds the
 * backend's JSON tree or puts a ready-made album in the slot, calls the manager, runs scene frames
 * so that answers can arrive, and then inspects the list, the slot, the recorded requests and the
 * log. The app's signed-in state is global, apart from the backend's own sign-in, so tests that
 * need a user set it and the fixture clears it afterwards.
 */
#include "quillora/albums/album_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/debug.h"
#include "protocol/database_keys.h"
#include "quillora/core/signed_in_state.h"
#include "tests/quillora/albums/album_as.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using engine::LogEntry;
using engine::LogLevel;
using testing_support::RequestKind;

class AlbumManagerTest : public ::testing::Test {
  protected:
    // The backend's rules read the caller: u1 is signed in there throughout.
    AlbumManagerTest() {
        // Requests are answered while frames run, without a scripted reply for each. This sign-in
        // concerns the backend alone: SignedInState is not touched, so to the app nobody is signed
        // in until a test says so.
        backend->AnswerAutomatically(true);
        backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    }
    // SignedInState outlives the fixture. Left set, it would make the signed-out halves of later
    // tests link albums.
    ~AlbumManagerTest() override { SignedInState::SetSignedOut(); }

    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto& album : manager->Albums()) ids.push_back(album->Id());
        return ids;
    }

    bool HasFolder(const std::string& id) const {
        return std::filesystem::is_directory(data.Path() / "albums" / id);
    }

    // Waits for userAlbumsLoaded and not for the callback, because the callback runs before the
    // merge. Returning on the callback would let a test look at the list too early.
    void Refresh(const std::function<void()>& callback) {
        bool loaded = false;
        auto connection = manager->userAlbumsLoaded.Connect([&] { loaded = true; });
        manager->UpdateAlbumList("u1", callback);
        scene.RunUntil([&] { return loaded; }, 10);
    }

    testing_support::TestScene scene;
    testing_support::ScriptedBackend backend;
    testing_support::TempDataPath data;
    // Members are built in declaration order, so the scene, backend and data path exist before the
    // component is created. The scene must stay declared above this line, since the initializer
    // uses it.
    AlbumManager* manager = scene.CreateObject("AlbumManager")->AddComponent<AlbumManager>();
};

TEST_F(AlbumManagerTest, StartsEmptyAsTheScenesOneRegistry) {
    EXPECT_EQ(AlbumManager::Instance(), manager);
    EXPECT_TRUE(manager->Albums().empty());
    EXPECT_EQ(manager->AlbumsCount(), 0);
    EXPECT_EQ(manager->AlbumTemp(), nullptr);
}

TEST_F(AlbumManagerTest, RefreshesMergeInFirstAddedOrderAndReplaceInPlace) {
    // Both halves are needed for an album to be listed: the user's links give the ids and roles,
    // the albums node gives the records.
    backend->SetTreeJson("", R"({"users":{"u1":{"linked_albums":{"-Na":"creator","-Nb":"viewer"}}},
                                 "albums":{"-Na":{"deeplink":"a1"},"-Nb":{"deeplink":"b1"}}})");
    std::vector<std::string> events;
    auto connection = manager->userAlbumsLoaded.Connect(
        [&] { events.push_back("loaded with " + std::to_string(manager->AlbumsCount())); });
    Refresh([&] { events.push_back("callback with " + std::to_string(manager->AlbumsCount())); });
    // Keeping this shared pointer holds the first "-Nb" object alive, so the replacement cannot
    // reuse its address and the later pointer comparison is meaningful.
    const auto firstB = manager->Albums().at(1);

    // The second tree drops "-Na", changes "-Nb" and adds "-Nc". A refresh adds and replaces but
    // does not remove, so "-Na" stays in the list.
    backend->SetTreeJson("", R"({"users":{"u1":{"linked_albums":{"-Nb":"creator","-Nc":"viewer"}}},
                                 "albums":{"-Nb":{"deeplink":"b2"},"-Nc":{"deeplink":"c2"}}})");
    // A caller's failure is swallowed, unlogged, and the merge goes on.
    Refresh([&] {
        events.push_back("callback with " + std::to_string(manager->AlbumsCount()));
        throw std::runtime_error("caller failed");
    });

    // The callback sees the count before the merge and the signal the count after it: 0 then 2,
    // and on the second refresh 2 then 3. Three and not four, because "-Nb" takes over its old
    // position.
    EXPECT_EQ(events, (std::vector<std::string>{"callback with 0", "loaded with 2",
                                                "callback with 2", "loaded with 3"}));
    EXPECT_EQ(Ids(), (std::vector<std::string>{"-Na", "-Nb", "-Nc"}));
    const auto albums = manager->Albums();
    EXPECT_NE(albums[1], firstB);
    EXPECT_EQ(albums[1]->deeplink, "b2");
    EXPECT_EQ(albums[1]->UserTypeStr(), "creator");
    EXPECT_TRUE(scene.Log().Entries().empty());
}

TEST_F(AlbumManagerTest, RefreshForNobodyNeverCallsBack) {
    bool called = false;
    bool loaded = false;
    auto connection = manager->userAlbumsLoaded.Connect([&] { loaded = true; });
    // An empty user id ends in a log line, with neither callback nor signal. The frames that
    // follow give a late call time to show itself.
    manager->UpdateAlbumList("", [&] { called = true; });
    scene.RunFrames(3);
    EXPECT_FALSE(called);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(scene.Log().Lines(),
              std::vector<std::string>{"GetAllUserAlbums: string.IsNullOrEmpty(userId) "});
}

TEST_F(AlbumManagerTest, TemporarySlotMovesAsEachOperationSays) {
    auto a = ViewedAlbum("a");
    auto b = ViewedAlbum("b");
    manager->MoveAlbumToTempWithoutDeleting(a);
    manager->CopyAlbumTempToList();
    manager->MoveAlbumToTempWithoutDeleting(b);
    manager->CopyAlbumTempToList();
    EXPECT_EQ(manager->AlbumTemp(), b) << "copying keeps the slot";
    EXPECT_EQ(manager->Albums(), (std::vector{a, b}));

    // Deleting an album opened from the library takes it out and empties the slot.
    manager->MoveAlbumToTempWithoutDeleting(a);
    // Album a is both in the slot and in the list here, so the list goes from {a, b} to {b}.
    manager->DeleteAlbumTemp();
    EXPECT_EQ(manager->AlbumTemp(), nullptr);
    EXPECT_EQ(manager->Albums(), std::vector{b});

    // One already taken out goes from the slot too: nothing can link it again.
    manager->MoveAlbumToTemp(b);
    // MoveAlbumToTemp takes the album out of the list, unlike MoveAlbumToTempWithoutDeleting,
    // which fills the slot and leaves the list as it was.
    EXPECT_TRUE(manager->Albums().empty());
    manager->DeleteAlbumTemp();
    EXPECT_EQ(manager->AlbumTemp(), nullptr);
    EXPECT_TRUE(manager->Albums().empty());

    manager->MoveAlbumToTempWithoutDeleting(b);
    // AlbumTempToList empties the slot as it adds the album, where CopyAlbumTempToList keeps it.
    manager->AlbumTempToList();
    EXPECT_EQ(manager->AlbumTemp(), nullptr);
    EXPECT_EQ(manager->Albums(), std::vector{b});

    // With an empty slot nothing changes.
    manager->AlbumTempToList();
    manager->CopyAlbumTempToList();
    manager->DeleteAlbumTemp();
    manager->UploadAlbumDeeplinkToUser();
    manager->AlbumTempToUser();
    EXPECT_EQ(manager->Albums(), std::vector{b});
    EXPECT_TRUE(backend->Requests().empty());
    EXPECT_TRUE(scene.Log().Entries().empty());
}

TEST_F(AlbumManagerTest, AlbumTempToListLinksOnlyWhenSomeoneIsSignedIn) {
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("a"));
    manager->AlbumTempToList();
    scene.RunFrames(2);
    // Signed out, the album still moves to the list; just the link request is left out.
    EXPECT_EQ(manager->AlbumsCount(), 1);
    EXPECT_TRUE(backend->Requests().empty());

    SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
    manager->MoveAlbumToTempWithoutDeleting(CreatedAlbum("b"));
    manager->AlbumTempToList();
    scene.RunFrames(2);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"a", "b"}));
    // The link carries the album's own role, here "creator". Album "a", moved while signed out, is
    // not linked afterwards.
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums"), R"({"b":"creator"})");
}

TEST_F(AlbumManagerTest, ReceivedAlbumIsLinkedAsViewerAtTheNextSignIn) {
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("-Nshared"));
    // Signed out, the link is refused by the database layer and the album still moves.
    manager->UploadAlbumDeeplinkToUser();
    EXPECT_EQ(manager->AlbumTemp(), nullptr);
    EXPECT_EQ(Ids(), std::vector<std::string>{"-Nshared"});
    EXPECT_EQ(scene.Log().Lines(),
              std::vector<std::string>{
                  "AddAlbumToUser: string.IsNullOrEmpty(userId) || string.IsNullOrEmpty(albumId) "
                  "|| string.IsNullOrEmpty(type)"});

    SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("-Nother"));
    manager->UploadAlbumDeeplinkToUser();
    scene.RunFrames(3);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"-Nshared", "-Nother"}));
    // Linked as a viewer, then once more with the album's own role.
    const auto links = backend->Requests(RequestKind::DatabaseSet);
    // Both writes belong to "-Nother". The earlier upload of "-Nshared" was refused before any
    // request and is not repeated after the sign-in.
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].body, "viewer");
    EXPECT_EQ(links[1].body, "viewer");
}

TEST_F(AlbumManagerTest, ASignInReportLeavesTheCreatorsAlbumInTheMakingAlone) {
    SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
    // MakeAlbumTemp gives the creator role, and that makes the upload leave the slot alone. A
    // viewer's album in the same position would be moved to the list and linked.
    auto album = manager->MakeAlbumTemp();
    manager->UploadAlbumDeeplinkToUser();
    scene.RunFrames(3);
    EXPECT_EQ(manager->AlbumTemp(), album);
    EXPECT_TRUE(manager->Albums().empty());
    EXPECT_TRUE(backend->Requests(RequestKind::DatabaseSet).empty()) << "no viewer link";
}

TEST_F(AlbumManagerTest, SharedAlbumIsFetchedIntoAFreshViewerAlbum) {
    backend->SetTreeJson("albums/-Nfound", R"({"cover":{"title":"Found"},"deeplink":"d"})");
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("-Nold"));
    // The optionals separate "not called yet" from "called with another result than Found", which
    // the waits below depend on.
    std::vector<std::optional<bool>> found(2);
    manager->GetAlbumTempDeeplink("-Nfound", [&](DatabaseManager::RecordRead r) {
        found[0] = r == DatabaseManager::RecordRead::Found;
    });
    // Taken before any frame runs: the new album is in the slot at once, and the answer later
    // fills this same object.
    const auto fetched = manager->AlbumTemp();
    scene.RunUntil([&] { return found[0].has_value(); }, 10);
    EXPECT_EQ(found[0], true);
    EXPECT_EQ(fetched->CoverTitle(), "Found");
    EXPECT_EQ(fetched->UserTypeStr(), "viewer");

    manager->GetAlbumTempDeeplink("-Nmissing", [&](DatabaseManager::RecordRead r) {
        found[1] = r == DatabaseManager::RecordRead::Found;
    });
    scene.RunUntil([&] { return found[1].has_value(); }, 10);
    EXPECT_EQ(found[1], false);
    // A missing record does not clear the slot. The album with the requested id stays there with
    // its default title, and its folder has been made.
    ASSERT_NE(manager->AlbumTemp(), nullptr);
    EXPECT_EQ(manager->AlbumTemp()->Id(), "-Nmissing");
    EXPECT_EQ(manager->AlbumTemp()->CoverTitle(), "Your Title");
    EXPECT_TRUE(HasFolder("-Nmissing"));
    EXPECT_TRUE(manager->Albums().empty());
}

TEST_F(AlbumManagerTest, UnsafeSharedIdIsRefusedBeforeAnyFolderOrRequest) {
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("-Nold"));
    std::optional<bool> found;
    manager->GetAlbumTempDeeplink("../../etc", [&](DatabaseManager::RecordRead r) {
        found = r == DatabaseManager::RecordRead::Found;
    });
    // No frame has run, so the refusal calls back synchronously, before the function returns.
    EXPECT_EQ(found, false);
    EXPECT_EQ(manager->AlbumTemp(), nullptr) << "no screen goes on with the previous album";
    EXPECT_TRUE(backend->Requests().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.Path() / "albums"),
                            std::filesystem::directory_iterator()),
              1)
        << "only the old album's folder";
    EXPECT_EQ(scene.Log().Entries(),
              (std::vector<LogEntry>{
                  {LogLevel::Error, R"(GetAlbumTempDeeplink: album id refused: "../../etc")"}}));
}

TEST_F(AlbumManagerTest, NewAlbumIsACreatorWithAFreshIdAndItsFolder) {
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("-Nold"));
    const auto album = manager->MakeAlbumTemp();
    EXPECT_EQ(manager->AlbumTemp(), album);
    EXPECT_EQ(album->UserTypeStr(), "creator");
    EXPECT_TRUE(protocol::IsValidKey(album->Id()));
    // A second call puts another new album in the slot. Ids are made locally, which is why no
    // request is recorded.
    EXPECT_NE(manager->MakeAlbumTemp()->Id(), album->Id());
    EXPECT_TRUE(HasFolder(album->Id()));
    EXPECT_TRUE(backend->Requests().empty());
}

TEST_F(AlbumManagerTest, ClearingEmptiesRegistryAndSlotButKeepsTheFolders) {
    // One album goes to the list and the other to the slot, so clearing is checked for both
    // places.
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("a"));
    manager->CopyAlbumTempToList();
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("b"));
    manager->ClearAlbumList();
    EXPECT_TRUE(manager->Albums().empty());
    EXPECT_EQ(manager->AlbumTemp(), nullptr);
    EXPECT_TRUE(HasFolder("a"));
    EXPECT_TRUE(HasFolder("b"));
}

TEST_F(AlbumManagerTest, AlbumTempToUserLinksWithTheAlbumsOwnRole) {
    SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
    manager->MoveAlbumToTempWithoutDeleting(ViewedAlbum("a"));
    manager->AlbumTempToUser();
    scene.RunFrames(2);
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums"), R"({"a":"viewer"})");
    // AlbumTempToUser just writes the link: the slot keeps its album and the list gains nothing.
    EXPECT_EQ(manager->AlbumTemp()->Id(), "a");
    EXPECT_TRUE(manager->Albums().empty());
}

}  // namespace
}  // namespace quillora
