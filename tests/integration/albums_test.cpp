/*
 * Publishes one album to the real service and reads it back on two devices, first as its creator
 * and then as a viewer who has linked it. Both devices talk to the same service, and Use decides
 * whose client and account the app works with at the moment. Equality is judged on the record's
 * JSON, taken before the album is written, so that whatever the service or the parser loses shows
 * up as a difference. Listing is repeated until the link to the user has landed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "quillora/albums/album_data.h"
#include "quillora/albums/database_manager.h"
#include "tests/integration/live_backend.h"
#include "tests/support/log_lines.h"

namespace quillora {
namespace {

using AlbumList = DatabaseManager::AlbumList;

class AlbumsTest : public testing_support::LiveBackend {
  protected:
    // The user's albums once they list at least one: the link to a user is
    // written after the record's callback, so it lands a little later.
    AlbumList ListedOnceLinked(const std::string& userId) {
        AlbumList listed;
        EXPECT_TRUE(RunUntil([&] {
            // Shared with the callback, so an answer that comes after this round has given up
            // still has somewhere to go.
            auto answer = std::make_shared<std::optional<AlbumList>>();
            DatabaseManager::GetAllUserAlbums(userId, [answer](AlbumList list) { *answer = list; });
            // A request without an answer ends the outer wait as well, instead of being repeated;
            // the list is then still empty and the caller's size check fails.
            if (!RunUntil([&] { return answer->has_value(); })) return true;
            listed = **answer;
            return !listed.empty();
        })) << "nothing listed for "
            << userId;
        return listed;
    }
};

TEST_F(AlbumsTest, ATwelvePageAlbumListsBackTheSameForItsCreatorAndALinkedViewer) {
    auto creator = SignedUpDevice("Ann", "ann@example.test");
    auto viewer = SignedUpDevice("Bo", "bo@example.test");
    Use(creator);

    auto album = std::make_shared<AlbumData>();
    // The quotes, the ampersand and the angle brackets in the title have to survive JSON both
    // ways.
    album->AddUser(DatabaseManager::CreatAlbumId(), AlbumData::UserType::Creator)
        .MakeCover("Summer \"24\" & <friends>", CoverColor::Black)
        .AddCoverUrl("https://media.test/cover.jpg?token=a&b")
        .AddCreationData("08/14/2026");
    // Pages 4, 8 and 12 are videos. Going past nine matters because as text "10" sorts before "2".
    for (int n = 1; n <= 12; ++n) {
        album->AddPage(std::to_string(n), "https://media.test/" + std::to_string(n),
                       n % 4 == 0 ? AlbumData::PageType::Video : AlbumData::PageType::Image);
    }
    album->deeplink = "http://127.0.0.1/l/Abc123";
    const std::string record = DatabaseManager::RecordJson(*album);

    bool written = false;
    DatabaseManager::AddAlbumToDatabase(album, [&](bool ok) { written = ok; });
    ASSERT_TRUE(RunUntil([&] { return written; }));

    const auto mine = ListedOnceLinked(creator.userId);
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_NE(mine[0], album) << "read back, not the record in memory";
    EXPECT_EQ(mine[0]->Id(), album->Id());
    EXPECT_EQ(mine[0]->UserTypeStr(), "creator");
    EXPECT_EQ(DatabaseManager::RecordJson(*mine[0]), record);
    // Page ten and above come back too, in number order.
    ASSERT_TRUE(mine[0]->GetPage(12).has_value());
    EXPECT_EQ(mine[0]->GetPage(12)->type, AlbumData::PageType::Video);

    // The viewer, on another phone, links the album it was sent to itself.
    Use(viewer);
    // Has no callback to wait for, so the listing below does the waiting.
    DatabaseManager::AddAlbumToUser(viewer.userId, album->Id(), "viewer");
    const auto theirs = ListedOnceLinked(viewer.userId);
    ASSERT_EQ(theirs.size(), 1u);
    EXPECT_EQ(theirs[0]->Id(), album->Id());
    EXPECT_EQ(theirs[0]->UserTypeStr(), "viewer");
    EXPECT_EQ(DatabaseManager::RecordJson(*theirs[0]), record);

    // Errors that the app logs without failing a call would otherwise go unnoticed.
    for (const auto& line : testing_support::LevelledLines(scene.Log())) {
        EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
    }
}

}  // namespace
}  // namespace quillora
