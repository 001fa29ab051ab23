// Every store against both engines: the same cases on the embedded SQLite
// file and on a throwaway PostgreSQL.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "server/account_store.h"
#include "server/album_owners.h"
#include "server/database.h"
#include "server/event_store.h"
#include "server/file_store.h"
#include "server/folder_blob_store.h"
#include "server/link_store.h"
#include "server/push_hub.h"
#include "server/social_identity_store.h"
#include "server/tree_store.h"
#include "tests/support/postgres_cluster.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using namespace server;

// SetUp and the naming function at the end treat whatever is not Sqlite as Postgres, so a third
// engine needs its own branch in both, besides its value in the instantiation.
enum class Engine { Sqlite, Postgres };

Account AccountOf(std::string localId, std::string email, std::string federatedId = "") {
    Account account;
    account.localId = std::move(localId);
    account.email = std::move(email);
    account.federatedId = std::move(federatedId);
    return account;
}

// Each test gets a fresh fixture and with it an empty database of its own. The stores are locals
// of the test body, so they are gone before the folder or cluster they use is torn down.
class Stores : public ::testing::TestWithParam<Engine> {
  protected:
    // A skip or a failed assertion here keeps the test body from running, so a test can rely on
    // _database being set.
    void SetUp() override {
        if (GetParam() == Engine::Sqlite) {
            _database = (_dir.Path() / "service.sqlite").string();
            return;
        }
        if (!testing_support::PostgresCluster::Installed()) {
            GTEST_SKIP() << "PostgreSQL is not installed (Debian's postgresql package)";
        }
        _cluster = std::make_unique<testing_support::PostgresCluster>();
        ASSERT_TRUE(_cluster->Started()) << _cluster->Error();
        _database = _cluster->Url();
    }

    // A fatal assertion returns from this helper only, so the test goes on after a failed open.
    // Stores opened in one test share one database, which lets a second store play another
    // process.
    template <typename Store>
    void Open(Store& store) {
        std::string error;
        ASSERT_TRUE(store.Open(_database, _log, &error)) << error;
    }

    static std::unique_ptr<BlobUpload> Uploaded(FileStore& files, const std::string& bytes) {
        auto upload = files.StartUpload();
        EXPECT_TRUE(upload->Write(bytes));
        return upload;
    }

    testing_support::TempDir _dir;
    std::unique_ptr<testing_support::PostgresCluster> _cluster;
    // A file path for SQLite or a connection URL for PostgreSQL; the stores' Open takes either.
    std::string _database;
    Logger _log{[](LogLevel, std::string_view) {}};
};

TEST_P(Stores, AccountsKeepTheirRecordsAndSessions) {
    AccountStore accounts;
    Open(accounts);
    Account ann{"ann1", "ann@example.test", "hash", "Ann O'Neil", "", false, 1000, 1001};
    ASSERT_EQ(accounts.Create(ann), StoreResult::Ok);
    EXPECT_EQ(accounts.Create(AccountOf("bob1", "ann@example.test")), StoreResult::EmailExists);
    // Accounts without an e-mail do not collide on it.
    EXPECT_EQ(accounts.Create(AccountOf("fb1", "", "fed-1")), StoreResult::Ok);
    EXPECT_EQ(accounts.Create(AccountOf("fb2", "", "fed-2")), StoreResult::Ok);

    auto found = accounts.FindByEmail("ann@example.test");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->localId, "ann1");
    EXPECT_EQ(found->displayName, "Ann O'Neil");
    EXPECT_EQ(found->createdAt, 1000);
    EXPECT_EQ(found->lastLoginAt, 1001);
    EXPECT_EQ(accounts.FindByFederatedId("fed-2")->localId, "fb2");
    EXPECT_EQ(accounts.FindById("fb1")->email, "");
    EXPECT_FALSE(accounts.FindById("nobody"));

    Account taken = *accounts.FindById("fb1");
    taken.email = "ann@example.test";
    EXPECT_EQ(accounts.Update(taken), StoreResult::EmailExists);
    EXPECT_EQ(accounts.Update(AccountOf("nobody", "x@example.test")), StoreResult::NotFound);
    ann.disabled = true;
    ann.email = "ann.new@example.test";
    EXPECT_EQ(accounts.Update(ann), StoreResult::Ok);
    EXPECT_TRUE(accounts.FindByEmail("ann.new@example.test")->disabled);
    EXPECT_TRUE(accounts.TouchLogin("ann1", 5000));
    EXPECT_EQ(accounts.FindById("ann1")->lastLoginAt, 5000);

    ASSERT_TRUE(accounts.AddRefreshToken("kept", {"ann1", 10, "password"}));
    ASSERT_TRUE(accounts.AddRefreshToken("other", {"ann1", 11, "facebook.com"}));
    EXPECT_FALSE(accounts.AddRefreshToken("orphan", {"nobody", 12, "password"}));
    // The first round removes the other session; the second has none left to remove and must still
    // succeed and move the time on to 88.
    for (std::int64_t since : {77, 88}) {
        ASSERT_TRUE(accounts.RevokeSessions("ann1", "kept", since));
        EXPECT_EQ(accounts.FindById("ann1")->tokensValidSince, since);
    }
    EXPECT_EQ(accounts.FindRefreshToken("kept")->provider, "password");
    EXPECT_FALSE(accounts.FindRefreshToken("other"));

    EXPECT_TRUE(accounts.Remove("ann1"));
    EXPECT_FALSE(accounts.Remove("ann1"));
    EXPECT_FALSE(accounts.FindRefreshToken("kept"));
}

TEST_P(Stores, TreeNodesReadBackAsWrittenAndLeaveTheirNeighbours) {
    TreeStore tree;
    Open(tree);
    // Quotes, a non-ASCII letter, an array, a whole number, a fraction and a boolean must all come
    // back unchanged.
    json album = {{"title", "Trip \"north\" ü"},
                  {"pages", {{{"n", 1}}, {{"n", 2.5}}}},
                  {"tags", {{"x", true}}}};
    ASSERT_TRUE(tree.Write({"albums", "a1"}, album));
    // Neighbours whose keys sort right around "a1" and its children.
    ASSERT_TRUE(tree.Write({"albums", "a1-b"}, 1));
    ASSERT_TRUE(tree.Write({"albums", "a10"}, {{"title", "Ten"}}));
    // Paths are joined with '/', and in byte order the space and '-' come before it and '0' right
    // after it. A delete that took a plain prefix of "/albums/a1" would catch all three
    // neighbours.
    ASSERT_TRUE(tree.Write({"albums", "a1 "}, "space"));
    EXPECT_EQ(*tree.Read({"albums", "a1"}), album);
    // Array elements are reached by their index as a key: "1" is the second page.
    EXPECT_EQ(*tree.Read({"albums", "a1", "pages", "1", "n"}), 2.5);

    // Writing null deletes the node and everything under it.
    ASSERT_TRUE(tree.Write({"albums", "a1"}, nullptr));
    EXPECT_EQ(*tree.Read({"albums"}),
              json({{"a1-b", 1}, {"a10", {{"title", "Ten"}}}, {"a1 ", "space"}}));
    // A missing node reads as JSON null, not as a failed read.
    EXPECT_TRUE(tree.Read({"nothing", "here"})->is_null());

    // The keys of an update are paths relative to its node, which need not exist yet. The child
    // written under the key "0" reads back as an array of one element.
    ASSERT_TRUE(tree.Update({"albums", "a2"}, {{{"title"}, "Two"}, {{"pages", "0"}, "p0"}}));
    EXPECT_EQ(*tree.Read({"albums", "a2"}), json({{"title", "Two"}, {"pages", {"p0"}}}));
    // A leaf on the way down becomes an object.
    ASSERT_TRUE(tree.Write({"albums", "a2", "title", "short"}, "T"));
    EXPECT_EQ(*tree.Read({"albums", "a2", "title"}), json({{"short", "T"}}));
}

TEST_P(Stores, AnAlbumHasOneOwner) {
    AlbumOwners owners;
    Open(owners);
    EXPECT_TRUE(owners.ClaimOrOwns("a1", "ann"));
    EXPECT_FALSE(owners.ClaimOrOwns("a1", "bob"));
    EXPECT_TRUE(owners.ClaimOrOwns("a1", "ann"));
    EXPECT_EQ(owners.Owner("a1"), "ann");
    EXPECT_FALSE(owners.Owner("a2"));
    // Another process: it learns the owners from the database, whichever claimed first.
    AlbumOwners other;
    Open(other);
    EXPECT_FALSE(other.ClaimOrOwns("a1", "bob"));
    EXPECT_TRUE(other.ClaimOrOwns("a2", "bob"));
    // This store had looked a2 up and found no owner before the other one claimed it, so an absent
    // owner must not be remembered as still absent.
    EXPECT_FALSE(owners.ClaimOrOwns("a2", "ann"));
    EXPECT_EQ(owners.Owner("a2"), "bob");
}

TEST_P(Stores, EachLinkRequestKeepsItsSuffix) {
    LinkStore links;
    Open(links);
    ShortLink link{"", "https://quillora.example/album?albumid=a1", "Ann's \"book\"", "ü", "x"};
    auto first = links.Create("request-1", 17, link, 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 17u);
    // The request id decides whether a link is new: repeating it, even at a later time, returns
    // the first suffix, while the same content under a new id gets another.
    EXPECT_EQ(links.Create("request-1", 17, link, 2000), first);
    auto second = links.Create("request-2", 4, link, 2000);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    auto found = links.Find(*first);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->link, link.link);
    EXPECT_EQ(found->title, link.title);
    EXPECT_EQ(found->description, link.description);
    EXPECT_FALSE(links.Find("unknown"));
}

TEST_P(Stores, PushMessagesWaitForTheirDeviceAndAreTakenOnce) {
    PushHub push;
    Open(push);
    auto token = push.Register("android", 0);
    ASSERT_TRUE(token);
    EXPECT_TRUE(push.IsRegistered(*token));
    EXPECT_FALSE(push.IsRegistered("unknown"));
    EXPECT_EQ(push.Send("unknown", "{}", 0), SendResult::Unregistered);

    // Five more than the limit are sent, numbered from 0, so 0 to 4 fall out and the first one
    // left is "5".
    for (int i = 0; i < PushHub::kKeptPerDevice + 5; ++i) {
        ASSERT_EQ(push.Send(*token, std::to_string(i), 1000), SendResult::Sent);
    }
    // A wait of zero returns at once with whatever is there, and taking messages removes them.
    auto taken = push.Take(*token, 1000, std::chrono::milliseconds(0));
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(PushHub::kKeptPerDevice));
    EXPECT_EQ(taken.front().payload, "5");
    EXPECT_EQ(taken.back().payload, std::to_string(PushHub::kKeptPerDevice + 4));
    EXPECT_TRUE(push.Take(*token, 1000, std::chrono::milliseconds(0)).empty());

    // The message is sent at 1000 and asked for one millisecond past its keeping time, so it is
    // not delivered.
    ASSERT_EQ(push.Send(*token, "late", 1000), SendResult::Sent);
    EXPECT_TRUE(
        push.Take(*token, 1001 + PushHub::kKeptMillis, std::chrono::milliseconds(0)).empty());
}

TEST_P(Stores, AnalyticsEventsListTheLatestOldestFirst) {
    EventStore events;
    Open(events);
    ASSERT_TRUE(events.Add({{1, "app-1", "first_open", json::object()},
                            {2, "app-1", "select_content", {{"item", "a1"}, {"n", 3}}},
                            {3, "app-2", "share", {{"text", "it's"}}}}));
    auto latest = events.Latest(2);
    ASSERT_TRUE(latest);
    ASSERT_EQ(latest->size(), 2u);
    EXPECT_EQ((*latest)[0].name, "select_content");
    EXPECT_EQ((*latest)[0].params, json({{"item", "a1"}, {"n", 3}}));
    EXPECT_EQ((*latest)[1].appInstanceId, "app-2");
    EXPECT_EQ((*latest)[1].time, 3);
}

TEST_P(Stores, SocialTokensNameTheirUserForTheirAppUntilTheyExpire) {
    SocialIdentityStore social;
    Open(social);
    auto login = social.Login("app", "Ann Lee", {"public_profile", "email"}, 1000);
    ASSERT_TRUE(login);
    auto user = social.Verify(login->accessToken, "app", 2000);
    ASSERT_TRUE(user);
    EXPECT_EQ(user->userId, login->user.userId);
    EXPECT_EQ(user->email, "ann.lee@example.test");
    EXPECT_EQ(user->granted, (std::vector<std::string>{"public_profile", "email"}));
    // The user is found by name without regard to case, so a second login gives the same user id.
    EXPECT_EQ(social.Login("app", "ANN LEE", {}, 3000)->user.userId, user->userId);
    EXPECT_FALSE(social.Verify(login->accessToken, "other-app", 2000));
    // Issued at 1000, the token is already refused at exactly 1000 plus its lifetime: the end does
    // not belong to it.
    EXPECT_FALSE(
        social.Verify(login->accessToken, "app", 1000 + SocialIdentityStore::kTokenMillis));
}

TEST_P(Stores, AStoredFileIsReplacedWholeAndRemoved) {
    FileStore files;
    std::string error;
    // The bytes go to a folder and the records to the database under test, so only the records
    // depend on the engine.
    ASSERT_TRUE(files.Open(FolderBlobStore::Open(_dir.Path() / "data" / "files", &error), _database,
                           _log, &error))
        << error;
    StoredFile meta;
    meta.name = "albums/a1/0.jpg";
    meta.contentType = "image/jpeg";
    meta.size = 3;
    meta.md5 = "md5==";
    auto first = files.Commit(meta, *Uploaded(files, "one"), 1000);
    ASSERT_TRUE(first);
    // Both commits carry the time 1000, so the rising generation cannot come from that time alone.
    auto second = files.Commit(meta, *Uploaded(files, "two"), 1000);
    ASSERT_TRUE(second);
    EXPECT_GT(second->generation, first->generation);
    EXPECT_NE(second->downloadToken, first->downloadToken);
    // Replacing a file removes the old bytes, so the earlier record no longer opens.
    EXPECT_FALSE(files.OpenBytes(*first));
    auto found = files.Find(meta.name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->blob, second->blob);
    EXPECT_EQ(found->created, 1000);
    EXPECT_EQ(found->size, 3u);
    EXPECT_TRUE(files.Remove(meta.name));
    EXPECT_FALSE(files.Find(meta.name));
    EXPECT_FALSE(files.OpenBytes(*second));
}

TEST_P(Stores, TablesMigrateForwardAndNewerOnesAreRefused) {
    {
        // The block closes the store before the newer tables are opened; it leaves the database at
        // version 1.
        TreeStore tree;
        Open(tree);
        ASSERT_TRUE(tree.Write({"kept"}, "yes"));
    }
    // A later service with a second step of the tree's tables.
    const SchemaStep later[] = {
        {"CREATE TABLE IF NOT EXISTS tree_leaves (path TEXT PRIMARY KEY, value TEXT NOT NULL)",
         "CREATE TABLE IF NOT EXISTS tree_leaves (path TEXT PRIMARY KEY, value TEXT NOT NULL)"},
        {"CREATE TABLE tree_notes (note TEXT)", "CREATE TABLE tree_notes (note TEXT)"}};
    std::string error;
    {
        // Each step in the list holds one statement per engine. The database already stands at
        // version 1, so what is left to do is the second step. Its CREATE TABLE has no IF NOT
        // EXISTS and would fail if run again; the second open below therefore also proves that
        // finished steps are not repeated.
        auto database = OpenDatabase(_database, "tree", later, _log, &error);
        ASSERT_TRUE(database) << error;
        auto version = database->Query("SELECT version FROM schema_versions WHERE store = ?1");
        version.Bind(1, "tree");
        ASSERT_TRUE(version.Step());
        EXPECT_EQ(version.Int(0), 2);
        EXPECT_TRUE(database->Query("SELECT count(*) FROM tree_notes").Step());
    }
    TreeStore older;
    EXPECT_FALSE(older.Open(_database, _log, &error));
    EXPECT_EQ(error,
              "the tree tables are at version 2, newer than this service knows (1); run the "
              "newer quillora-backend that wrote them");
    // The other stores are not held back by it, and the data stayed through the step.
    AlbumOwners owners;
    // Versions are kept per store name, so the tree's version 2 does not touch the owners' tables.
    Open(owners);
    auto database = OpenDatabase(_database, "tree", later, _log, &error);
    ASSERT_TRUE(database) << error;
    auto kept = database->Query("SELECT value FROM tree_leaves WHERE path = ?1");
    // A leaf is stored under its joined path with its value as JSON text, hence the quotes around
    // yes.
    kept.Bind(1, "/kept");
    ASSERT_TRUE(kept.Step());
    EXPECT_EQ(kept.Text(0), "\"yes\"");
}

INSTANTIATE_TEST_SUITE_P(Engines, Stores, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) {
                             return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
