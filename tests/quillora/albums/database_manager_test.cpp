/*
 * Checks DatabaseManager's static operations against a scripted backend: how album records become
 * JSON and are parsed back, which requests go out in which order, and what callbacks and log
 * entries follow a refusal or failure. Tests of asynchronous operations seed a JSON tree, start
 * the operation, run scene frames until a callback has set a captured variable, and then compare
 * the requests, the tree and the log. Parser tests skip the requests and feed snapshots built from
 * JSON text. Signed-in state, decimal separator and platform are global settings that the
 * operations read, so the fixture restores them after each test.
 */
#include "quillora/albums/database_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/data_snapshot.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/number_format.h"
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
using testing_support::Answer;
using testing_support::RequestKind;
using testing_support::ScriptedRequest;
using AlbumList = DatabaseManager::AlbumList;
using PageType = AlbumData::PageType;

// Builds an entry to compare with Entries(), which checks the level along with the text;
// comparisons with Lines() check the text alone.
LogEntry Error(std::string text) {
    return {LogLevel::Error, std::move(text)};
}

std::vector<std::string> Ids(const AlbumList& albums) {
    std::vector<std::string> ids;
    for (const auto& album : albums) ids.push_back(album->Id());
    return ids;
}

std::vector<std::string> Roles(const AlbumList& albums) {
    std::vector<std::string> roles;
    for (const auto& album : albums) roles.push_back(album->UserTypeStr());
    return roles;
}

// "kind path" of every request, in order.
std::vector<std::string> Requests(const testing_support::ScriptedServices& backend) {
    std::vector<std::string> lines;
    for (const auto& r : backend.Requests()) {
        lines.push_back(std::string(testing_support::RequestKindName(r.kind)) + " " + r.path);
    }
    return lines;
}

// Fixture that starts with u1 signed in on both sides, the app's and the backend's. Answers are
// not automatic by default: a test that waits for one switches them on itself, while the parser
// and text tests need none.
class DatabaseManagerTest : public ::testing::Test {
  protected:
    // Signed in for the app and for the backend, whose rules read the caller.
    DatabaseManagerTest() {
        SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
        backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    }
    // These three settings are global and tests change them. Resetting them here also covers a
    // test that leaves early through a failed ASSERT, so the next one does not start with a comma
    // separator or a phone platform.
    ~DatabaseManagerTest() override {
        SignedInState::SetSignedOut();
        engine::NumberFormat::SetDecimalSeparator(".");
        engine::Application::SetPlatform(engine::RuntimePlatform::Other);
    }

    // Lists the user's albums with automatic answers, after the frames it takes.
    AlbumList ListAlbums(const std::string& userId) {
        // The optional tells "not answered yet" from "answered with an empty list", so the wait
        // also ends for a user who has no albums.
        std::optional<AlbumList> listed;
        DatabaseManager::GetAllUserAlbums(userId, [&](AlbumList list) { listed = list; });
        scene.RunUntil([&] { return listed.has_value(); }, 10);
        return listed.value_or(AlbumList{});
    }

    // A fixture's album node read straight from JSON.
    static void Parse(std::string_view json, AlbumData& album) {
        // The parser writes into the caller's album and does not make a new one, so a test can set
        // fields first and see which of them survive.
        DatabaseManager::AlbumDataParser(backend::DataSnapshot::FromJson("a1", json), album);
    }

    testing_support::TestScene scene;
    testing_support::ScriptedBackend backend;
    testing_support::TempDataPath data;
};

TEST_F(DatabaseManagerTest, RecordTextHasTheFixedFormWithEveryValueEscaped) {
    auto album = CreatedAlbum("a1");
    // Page 2 is added before page 1 on purpose: the text below still has "i1" first, since pages
    // are written by number and not in the order they were added.
    album->AddPage("2", "https://files.test/2.mp4", PageType::Video)
        .AddPage("1", "https://files.test/1.jpg", PageType::Image)
        .MakeCover("Our \"Trip\" \\ caf\xc3\xa9\n", CoverColor::Black)
        .AddCoverUrl("https://files.test/0.jpg")
        .AddCreationData("12/24/2026");
    // A quote in the short link must not end the field and add fields of its own.
    album->deeplink = R"(https://q.app/?albumid=a1","custom_book":{"url_android":"evil"})";

    const std::string text = DatabaseManager::RecordJson(*album);

    EXPECT_EQ(
        text,
        R"({"pages": {"i1":{"type":"image","url_media":"https://files.test/1.jpg"},)"
        R"("i2":{"type":"video","url_media":"https://files.test/2.mp4"}},)"
        R"("cover": {"url_image":"https://files.test/0.jpg",)"
        R"("title":"Our \"Trip\" \\ caf\u00e9\u000a","color":"black"},)"
        R"("deeplink":"https://q.app/?albumid=a1\",\"custom_book\":{\"url_android\":\"evil\"}",)"
        R"("creation_date":"12/24/2026"})");
    // Parsing the text back shows that the escaping is lossless and that the quote in the short
    // link stayed inside its string, adding no "custom_book" field.
    const auto record = nlohmann::json::parse(text);
    EXPECT_FALSE(record.contains("custom_book"));
    EXPECT_EQ(record["deeplink"], album->deeplink);
    EXPECT_EQ(record["cover"]["title"], album->CoverTitle());
    const auto lines = scene.Log().Lines();
    // The writer looks for twelve pages and logs each one it lacks. With pages 1 and 2 present,
    // that makes 12 - 2 = 10 lines.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "AddAlbumToDatabase: page null"), 10);
}

TEST_F(DatabaseManagerTest, MissingPageIsLoggedOnceAndLeftOut) {
    auto album = CreatedAlbum("a1");
    for (int n = 1; n <= 12; ++n) {
        if (n != 5) album->AddPage(std::to_string(n), "u" + std::to_string(n), PageType::Image);
    }
    const auto record = nlohmann::json::parse(DatabaseManager::RecordJson(*album));

    // Twelve pages less the skipped fifth leaves eleven. The later pages keep their numbers, so
    // "i12" still holds "u12" and the gap is not closed up.
    EXPECT_EQ(record["pages"].size(), 11u);
    EXPECT_FALSE(record["pages"].contains("i5"));
    EXPECT_EQ(record["pages"]["i12"]["url_media"], "u12");
    EXPECT_EQ(scene.Log().Entries(), std::vector{Error("AddAlbumToDatabase: page null")});
}

TEST_F(DatabaseManagerTest, TwelvePagesWrittenAndReadBackAreTheSameAlbum) {
    backend->AnswerAutomatically(true);
    // An older record with a field the writer does not produce, so that the test can tell a full
    // replacement from a merge.
    backend->SetTreeJson("albums/-Nalbum", R"({"min_app_version":"9","deeplink":"old"})");
    auto album = CreatedAlbum("-Nalbum");
    // Odd numbers become images and even ones videos, so a page read back under the wrong
    // neighbouring number would show a wrong type. Twelve pages bring in two-digit keys, where
    // text order and number order differ.
    for (int n = 1; n <= 12; ++n) {
        album->AddPage(std::to_string(n), "https://files.test/" + std::to_string(n),
                       n % 2 ? PageType::Image : PageType::Video);
    }
    album->MakeCover("Trip", CoverColor::Black)
        .AddCoverUrl("https://files.test/0.jpg")
        .AddCreationData("12/24/2026");
    album->deeplink = "https://q.app/?albumid=-Nalbum";

    std::size_t requestsAtCallback = 0;
    bool written = false;
    DatabaseManager::AddAlbumToDatabase(album, [&](bool ok) {
        written = ok;
        requestsAtCallback = backend->Requests().size();
    });
    // Waits for the fourth request and not for the callback, which already comes after the second.
    // The link's own read and write follow it.
    scene.RunUntil([&] { return backend->Requests().size() == 4; }, 10);

    ASSERT_TRUE(written);
    EXPECT_EQ(requestsAtCallback, 2u) << "the callback comes before the link";
    // Each write is preceded by a read: the old record before the new one, then the user's node
    // before the link.
    EXPECT_EQ(Requests(*backend),
              (std::vector<std::string>{"DatabaseGet albums/-Nalbum",
                                        "DatabaseSetRawJson albums/-Nalbum", "DatabaseGet users/u1",
                                        "DatabaseSet users/u1/linked_albums/-Nalbum"}));
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums"), R"({"-Nalbum":"creator"})");
    // Pages go out in number order: "i10" after "i9", not after "i1".
    const std::string& body = backend->Requests()[1].body;
    // The closing quote in the search text matters: without it, looking for "i1" could also stop
    // at "i10", "i11" or "i12".
    for (int n = 1; n < 12; ++n) {
        EXPECT_LT(body.find("\"i" + std::to_string(n) + "\""),
                  body.find("\"i" + std::to_string(n + 1) + "\""));
    }
    // The record is replaced whole: fields the writer never writes are gone.
    EXPECT_FALSE(
        nlohmann::json::parse(backend->TreeJson("albums/-Nalbum")).contains("min_app_version"));

    // Reading goes into a separate album, so the values compared below can only have come from the
    // stored record.
    auto read = ViewedAlbum("-Nalbum");
    std::optional<bool> found;
    DatabaseManager::GetAlbumData(read, [&](DatabaseManager::RecordRead r) {
        found = r == DatabaseManager::RecordRead::Found;
    });
    scene.RunUntil([&] { return found.has_value(); }, 10);

    EXPECT_EQ(found, true);
    for (int n = 1; n <= 12; ++n) {
        ASSERT_TRUE(read->GetPage(n)) << n;
        EXPECT_EQ(read->GetPage(n)->type, album->GetPage(n)->type) << n;
        EXPECT_EQ(read->GetPage(n)->urlMedia, album->GetPage(n)->urlMedia) << n;
    }
    EXPECT_EQ(read->CoverImageUrl(), "https://files.test/0.jpg");
    EXPECT_EQ(read->CoverTitle(), "Trip");
    EXPECT_EQ(read->CoverColor(), CoverColor::Black);
    EXPECT_EQ(read->deeplink, album->deeplink);
    EXPECT_EQ(read->CreationDate(), "12/24/2026");
    // The old record's "9" went with the replacement, so the album keeps its default version text.
    EXPECT_EQ(read->minAppVersion, "0");
}

TEST_F(DatabaseManagerTest, FailedOrCancelledRecordWriteCallsBackFalseAndLinksNothing) {
    for (const auto& answer : {Answer::Fail(401, "Permission denied"), Answer::Cancel()}) {
        // A backend of its own for each answer, so that requests and tree start empty. It receives
        // the DatabaseManager calls while it lives, and needs its own automatic answers and
        // sign-in because it shares none with the fixture's backend.
        testing_support::ScriptedBackend fresh;
        fresh->AnswerAutomatically(true);
        fresh->SignInAs({"u1", "Ann", "ann@example.test", "password"});
        // Just the record write gets the failing answer. Returning nullopt leaves other requests
        // to the automatic ones, so the read before the write still succeeds.
        fresh->SetRule([answer](const ScriptedRequest& r) -> std::optional<Answer> {
            if (r.kind == RequestKind::DatabaseSetRawJson) return answer;
            return std::nullopt;
        });
        std::optional<bool> written;
        DatabaseManager::AddAlbumToDatabase(CreatedAlbum("-Nalbum"),
                                            [&](bool ok) { written = ok; });
        scene.RunUntil([&] { return written.has_value(); }, 10);
        // The callback has already come; these extra frames give a wrongly sent link request time
        // to appear before the count is checked.
        scene.RunFrames(3);
        EXPECT_EQ(written, false);
        EXPECT_EQ(fresh->Requests().size(), 2u) << "no link request follows";
        EXPECT_EQ(fresh->TreeJson("users/u1/linked_albums/-Nalbum"), "null");
    }
}

TEST_F(DatabaseManagerTest, UserNodeIsMadeOnceAndRemovedOnlyWhenItExists) {
    backend->AnswerAutomatically(true);
    DatabaseManager::UserAdd("u1");
    scene.RunFrames(2);
    // A new user's node holds an empty string in place of links, a form that the link parser reads
    // as no albums.
    EXPECT_EQ(backend->TreeJson("users/u1"), R"({"linked_albums":""})");

    // The link turns the empty string into an object. If the second UserAdd wrote the node again,
    // it would wipe that link.
    backend->SetTreeJson("users/u1/linked_albums/a1", R"("viewer")");
    DatabaseManager::UserAdd("u1");
    scene.RunFrames(2);
    EXPECT_EQ(backend->TreeJson("users/u1"), R"({"linked_albums":{"a1":"viewer"}})");

    // The first removal finds the node and logs nothing. The second finds none, so the single
    // warning expected below comes from it.
    DatabaseManager::UserRemove("u1");
    scene.RunFrames(2);
    EXPECT_EQ(backend->TreeJson("users/u1"), "null");
    DatabaseManager::UserRemove("u1");
    scene.RunFrames(2);
    EXPECT_EQ(scene.Log().Entries(),
              std::vector<LogEntry>(
                  {{LogLevel::Warning, "Cannot remove user because UserId does not exist"}}));
}

TEST_F(DatabaseManagerTest, EmptyTextsAreRefusedWithoutARequest) {
    backend->AnswerAutomatically(true);
    bool listed = false;
    DatabaseManager::UserAdd("");
    DatabaseManager::UserRemove("");
    // Each of the three calls leaves a different argument empty, and they share one log text.
    DatabaseManager::AddAlbumToUser("", "a1", "viewer");
    DatabaseManager::AddAlbumToUser("u1", "", "viewer");
    DatabaseManager::AddAlbumToUser("u1", "a1", "");
    DatabaseManager::GetAllUserAlbums("", [&](const AlbumList&) { listed = true; });
    scene.RunFrames(2);

    const std::string addError =
        "AddAlbumToUser: string.IsNullOrEmpty(userId) || string.IsNullOrEmpty(albumId) || "
        "string.IsNullOrEmpty(type)";
    EXPECT_EQ(scene.Log().Entries(),
              (std::vector{Error("Error UserAdd: userId IsNullOrEmpty"),
                           Error("Error UserRemove: userId IsNullOrEmpty"), Error(addError),
                           Error(addError), Error(addError),
                           Error("GetAllUserAlbums: string.IsNullOrEmpty(userId) ")}));
    EXPECT_TRUE(backend->Requests().empty());
    // With an empty user id the listing does not call back at all, whereas a failed read ends it
    // with an empty list.
    EXPECT_FALSE(listed);
}

TEST_F(DatabaseManagerTest, UnsafeIdsNeverReachARequest) {
    backend->AnswerAutomatically(true);
    std::optional<bool> found;
    // Each id holds something that would change or break a database path: slashes, "..", a
    // backslash or a dot. Different operations are used, since each does its own check and logs
    // under its own name.
    DatabaseManager::AddAlbumToUser("u1", "a1/../../users/u2", "creator");
    DatabaseManager::AddAlbumToUser("u1/linked_albums", "a1", "creator");
    DatabaseManager::GetAlbumData(CreatedAlbum(".."), [&](DatabaseManager::RecordRead r) {
        found = r == DatabaseManager::RecordRead::Found;
    });
    DatabaseManager::RemoveAlbum(CreatedAlbum("a\\b"));
    std::optional<bool> written;
    DatabaseManager::AddAlbumToDatabase(CreatedAlbum("a.b"), [&](bool ok) { written = ok; });
    SignedInState::SetSignedOut();
    // Signed out, the user's path would collapse onto users/linked_albums.
    DatabaseManager::RemoveAlbumFromUser(CreatedAlbum("a1"));
    scene.RunFrames(2);

    // A refused album id is quoted and escaped in the log, so the single backslash of the id
    // appears doubled. A refused user id is not written out, the message just says what is wrong
    // with it.
    EXPECT_EQ(scene.Log().Entries(),
              (std::vector{
                  Error(R"(AddAlbumToUser: album id refused: "a1/../../users/u2")"),
                  Error("AddAlbumToUser: user id refused, it is not a database key"),
                  Error(R"(GetAlbumData: album id refused: "..")"),
                  Error(R"(RemoveAlbum: album id refused: "a\\b")"),
                  Error(R"(AddAlbumToDatabase: album id refused: "a.b")"),
                  Error("RemoveAlbumFromUser: user id refused, it is not a database key"),
              }));
    EXPECT_TRUE(backend->Requests().empty());
    EXPECT_EQ(found, false);
    EXPECT_EQ(written, false) << "refused, it answers as a failed write";
}

// Uses no fixture, because the fixture would set up a backend. The scene, the data path and the
// sign-in are therefore made by hand, and so is the sign-out.
TEST(DatabaseManagerWithoutBackendTest, EveryOperationLogsAndGivesItsFailureAnswer) {
    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
    std::vector<std::string> answers;
    auto list = std::make_shared<AlbumList>(AlbumList{CreatedAlbum("a1")});

    // Without a backend no id can be made, and the failure answer is an empty string.
    EXPECT_EQ(DatabaseManager::CreatAlbumId(), "");
    DatabaseManager::UserAdd("u1");
    DatabaseManager::AddAlbumToDatabase(CreatedAlbum("a1"), [&](bool written) {
        answers.push_back(written ? "written" : "not written");
    });
    DatabaseManager::GetAlbumData(CreatedAlbum("a1"), [&](DatabaseManager::RecordRead read) {
        answers.push_back(read == DatabaseManager::RecordRead::Unanswered ? "unanswered"
                                                                          : "answered");
    });
    DatabaseManager::GetAllUserAlbums("u1", [&](const AlbumList& albums) {
        answers.push_back(std::to_string(albums.size()) + " listed");
    });
    // The list is shared with the operation, which empties it and still calls back, so a caller
    // waiting for the listing is not left hanging.
    DatabaseManager::FillUserAlbumsByOne(list, [&] { answers.push_back("filled"); });
    SignedInState::SetSignedOut();

    // No frame has been run, so these answers came synchronously inside the calls, in call order.
    // UserAdd has no callback and shows up in the log alone.
    EXPECT_EQ(answers,
              (std::vector<std::string>{"not written", "unanswered", "0 listed", "filled"}));
    EXPECT_TRUE(list->empty());
    // The failure of GetAllUserAlbums is logged under GetUserAlbumsId, the step of the listing in
    // which it occurs.
    EXPECT_EQ(scene.Log().Lines(), (std::vector<std::string>{
                                       "CreatAlbumId: The backend is not set up.",
                                       "UserAdd: The backend is not set up.",
                                       "AddAlbumToDatabase: The backend is not set up.",
                                       "GetAlbumData: The backend is not set up.",
                                       "GetUserAlbumsId: The backend is not set up.",
                                       "FillUserAlbumsByOne: The backend is not set up.",
                                   }));
}

TEST_F(DatabaseManagerTest, LinksAndRecordsAreRemovedWhenTheyExist) {
    backend->AnswerAutomatically(true);
    backend->SetTreeJson("", R"({"users":{"u1":{"linked_albums":{"a1":"creator","a2":"viewer"}}},
                                 "albums":{"a1":{"deeplink":"d1"},"a2":{"deeplink":"d2"}}})");
    DatabaseManager::RemoveAlbumFromUser(CreatedAlbum("a1"));
    DatabaseManager::RemoveAlbum(CreatedAlbum("a1"));
    // There is no record "a3", so this call sends no removal. The two removals counted below are
    // the link of "a1" and its record.
    DatabaseManager::RemoveAlbum(CreatedAlbum("a3"));
    scene.RunFrames(2);
    EXPECT_EQ(
        backend->TreeJson(),
        R"({"albums":{"a2":{"deeplink":"d2"}},"users":{"u1":{"linked_albums":{"a2":"viewer"}}}})");
    EXPECT_EQ(backend->Requests(RequestKind::DatabaseRemove).size(), 2u);
}

TEST_F(DatabaseManagerTest, CreatAlbumIdMakesAFreshKeyWithoutARequest) {
    const std::string first = DatabaseManager::CreatAlbumId();
    const std::string second = DatabaseManager::CreatAlbumId();
    EXPECT_TRUE(protocol::IsValidKey(first));
    EXPECT_NE(first, second);
    // KeyLess is the database's key order, the same order in which links are listed, so an album
    // made later comes after an earlier one.
    EXPECT_TRUE(protocol::KeyLess(first, second)) << "ids sort in creation order";
    EXPECT_TRUE(backend->Requests().empty());
}

TEST_F(DatabaseManagerTest, UserNodeParsesIntoLinksInDatabaseOrder) {
    // The first three nodes are the ways to have no links: no node, a node without the field, and
    // the empty string that UserAdd writes. The last has its keys out of order: "-Na" comes first
    // although "-Nb" is written first. "CREATOR" counts as creator in any case, and the unknown
    // role "owner" falls back to viewer.
    const struct {
        const char* node;
        std::vector<std::string> ids;
        std::vector<std::string> roles;
    } cases[] = {
        {"null", {}, {}},
        {R"({"name":"x"})", {}, {}},
        {R"({"linked_albums":""})", {}, {}},
        {R"({"linked_albums":{"-Nb":"viewer","-Na":"CREATOR","-Nc":"owner"}})",
         {"-Na", "-Nb", "-Nc"},
         {"creator", "viewer", "viewer"}},
    };
    for (const auto& c : cases) {
        const auto node = backend::DataSnapshot::FromJson("u1", c.node);
        const auto albums = DatabaseManager::GetUserAlbumsIdParser(&node);
        EXPECT_EQ(Ids(albums), c.ids) << c.node;
        EXPECT_EQ(Roles(albums), c.roles) << c.node;
    }
    EXPECT_TRUE(DatabaseManager::GetUserAlbumsIdParser(nullptr).empty());
    // Parsing a link also makes the album's folder on disk, before any record has been read. That
    // is a reason why ids have to be checked at this stage.
    EXPECT_TRUE(std::filesystem::is_directory(data.Path() / "albums" / "-Nb"));
    EXPECT_TRUE(scene.Log().Entries().empty());
}

TEST_F(DatabaseManagerTest, LinkWithAnUnsafeIdIsSkippedWithALog) {
    // In JSON the doubled backslash stands for one, so the id is a\b. It sits between two good
    // links to show that the parser goes on after skipping it.
    const auto node = backend::DataSnapshot::FromJson(
        "u1", R"({"linked_albums":{"a1":"viewer","a\\b":"viewer","a2":"creator"}})");
    EXPECT_EQ(Ids(DatabaseManager::GetUserAlbumsIdParser(&node)),
              (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(scene.Log().Entries(),
              std::vector{Error(R"(GetUserAlbumsIdParser: album id refused: "a\\b")")});
}

TEST_F(DatabaseManagerTest, ListingKeepsLinkOrderAndRolesAndDropsAlbumsWithoutRecord) {
    backend->AnswerAutomatically(true);
    // "-Nb" is linked but has no record, and the records are written with "-Nc" first. The result
    // can therefore take its order and roles only from the links.
    backend->SetTreeJson("", R"({
        "users":{"u1":{"linked_albums":{"-Na":"viewer","-Nb":"creator","-Nc":"Creator"}}},
        "albums":{"-Nc":{"cover":{"title":"C"}},"-Na":{"cover":{"title":"A"}}}})");

    const auto albums = ListAlbums("u1");

    EXPECT_EQ(Ids(albums), (std::vector<std::string>{"-Na", "-Nc"}));
    EXPECT_EQ(Roles(albums), (std::vector<std::string>{"viewer", "creator"}));
    EXPECT_EQ(albums.at(0)->CoverTitle(), "A");
    EXPECT_EQ(albums.at(1)->CoverTitle(), "C");
    // The missing record of "-Nb" is asked for like the others; the album is dropped after the
    // answer, not before the request.
    EXPECT_EQ(Requests(*backend),
              (std::vector<std::string>{"DatabaseGet users/u1", "DatabaseGet albums/-Na",
                                        "DatabaseGet albums/-Nb", "DatabaseGet albums/-Nc"}));
}

TEST_F(DatabaseManagerTest, UserWithoutLinksListsNothingWithoutReadingAlbums) {
    backend->AnswerAutomatically(true);
    backend->SetTreeJson("users/u1/linked_albums", R"("")");
    EXPECT_TRUE(ListAlbums("u1").empty());
    EXPECT_TRUE(ListAlbums("u2").empty()) << "a user without a node";
    // One read for each user and none under albums: without links the listing ends right after the
    // user's node.
    EXPECT_EQ(Requests(*backend),
              (std::vector<std::string>{"DatabaseGet users/u1", "DatabaseGet users/u2"}));
}

TEST_F(DatabaseManagerTest, FailedOrCancelledReadsStillEndTheListingEmpty) {
    // The first two cases fail the read of the user's node, the last two one of the two album
    // records. A failed record read empties the whole listing, though "-Na" could be read, while a
    // record that is merely absent drops its own album alone.
    const struct {
        const char* failingPath;
        Answer answer;
        const char* log;
    } cases[] = {
        {"users/u1", Answer::Fail(401, "Permission denied"), "GetUserAlbums TASK error"},
        {"users/u1", Answer::Cancel(), "GetUserAlbums TASK error"},
        {"albums/-Nb", Answer::Fail(401, "Permission denied"),
         "FillUserAlbumsByOne, Task.WhenAll(taskList) not completed"},
        {"albums/-Nb", Answer::Cancel(),
         "FillUserAlbumsByOne, Task.WhenAll(taskList) not completed"},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedBackend fresh;
        fresh->AnswerAutomatically(true);
        fresh->SignInAs({"u1", "Ann", "ann@example.test", "password"});
        fresh->SetTreeJson("", R"({"users":{"u1":{"linked_albums":{"-Na":"viewer","-Nb":"viewer"}}},
                                   "albums":{"-Na":{"deeplink":"a"},"-Nb":{"deeplink":"b"}}})");
        // Capturing c by reference is sound here, as the backend holding the rule is destroyed at
        // the end of each pass, before the table.
        fresh->SetRule([&c](const ScriptedRequest& r) -> std::optional<Answer> {
            if (r.path == c.failingPath) return c.answer;
            return std::nullopt;
        });
        // The scene and its log are shared by the passes, so entries of the previous case have to
        // go before the exact comparison.
        scene.Log().Clear();
        EXPECT_TRUE(ListAlbums("u1").empty()) << c.failingPath;
        EXPECT_EQ(scene.Log().Entries(), std::vector{Error(c.log)}) << c.failingPath;
    }
}

TEST_F(DatabaseManagerTest,
       AlbumWithoutReadableRecordSaysWhetherTheServiceAnsweredAndKeepsItsFields) {
    // Absent means that the service answered and has no such node; Unanswered covers failure and
    // cancellation alike. Just the latter logs an error.
    const struct {
        std::optional<Answer> answer;  // none: the node does not exist
        DatabaseManager::RecordRead read;
        std::vector<LogEntry> log;
    } cases[] = {
        {std::nullopt, DatabaseManager::RecordRead::Absent, {}},
        {Answer::Fail(401, "Permission denied"),
         DatabaseManager::RecordRead::Unanswered,
         {Error("GetAlbumsData TASK error")}},
        {Answer::Cancel(),
         DatabaseManager::RecordRead::Unanswered,
         {Error("GetAlbumsData TASK error")}},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedBackend fresh;
        fresh->AnswerAutomatically(true);
        fresh->SignInAs({"u1", "Ann", "ann@example.test", "password"});
        fresh->SetRule([&c](const ScriptedRequest&) { return c.answer; });
        auto album = ViewedAlbum("-Nmissing");
        // These values are set before the read and must survive it. Even the short link stays,
        // although parsing a record that was found without one clears it.
        album->MakeCover("Kept", CoverColor::Black).AddCreationData("01/02/2026");
        album->deeplink = "kept";
        std::optional<DatabaseManager::RecordRead> found;
        scene.Log().Clear();
        DatabaseManager::GetAlbumData(album, [&](DatabaseManager::RecordRead r) { found = r; });
        scene.RunUntil([&] { return found.has_value(); }, 10);

        EXPECT_EQ(found, c.read);
        EXPECT_EQ(scene.Log().Entries(), c.log);
        EXPECT_EQ(album->CoverTitle(), "Kept");
        EXPECT_EQ(album->deeplink, "kept");
        EXPECT_EQ(album->CreationDate(), "01/02/2026");
    }
}

TEST_F(DatabaseManagerTest, PagesAreKeyedByNumberAndAnythingButImageIsAVideo) {
    AlbumData album;
    Parse(R"({"pages":{"i3":{"url_media":"u3"},"i7":{"type":"IMAGE","url_media":"u7"},
                       "i1":{"type":"image"},"i2":{"type":"photo","url_media":"u2"}}})",
          album);
    // Page 3 has no type and page 2 an unknown one, and both become videos; "IMAGE" is matched in
    // any case. Page 1 has no address and is kept with an empty one.
    const struct {
        int number;
        PageType type;
        const char* url;
    } pages[] = {
        {1, PageType::Image, ""},
        {2, PageType::Video, "u2"},
        {3, PageType::Video, "u3"},
        {7, PageType::Image, "u7"},
    };
    for (const auto& p : pages) {
        ASSERT_TRUE(album.GetPage(p.number)) << p.number;
        EXPECT_EQ(album.GetPage(p.number)->type, p.type) << p.number;
        EXPECT_EQ(album.GetPage(p.number)->urlMedia, p.url) << p.number;
    }
    // Numbers 3 and 7 come from the keys "i3" and "i7", so the gaps between them stay empty.
    EXPECT_FALSE(album.GetPage(4));
}

TEST_F(DatabaseManagerTest, CoverColourIsWhiteOnlyForWhiteInAnyCase) {
    const struct {
        const char* cover;
        CoverColor color;
    } cases[] = {
        {R"({"color":"white"})", CoverColor::White},
        {R"({"color":"WHITE"})", CoverColor::White},
        {R"({"color":"Black"})", CoverColor::Black},
        {R"({"color":"red"})", CoverColor::Black},
        {R"({"title":"no colour"})", CoverColor::Black},
    };
    // A cover without a colour counts as black too, the same as a colour the parser does not know.
    for (const auto& c : cases) {
        AlbumData album;
        Parse(std::string(R"({"cover":)") + c.cover + "}", album);
        EXPECT_EQ(album.CoverColor(), c.color) << c.cover;
    }
}

TEST_F(DatabaseManagerTest, WhatTheNodeLacksKeepsItsValueExceptTheShortLink) {
    AlbumData album;
    album.MakeCover("Mine", CoverColor::Black).AddCreationData("01/02/2026");
    album.deeplink = "old";
    Parse(R"({"pages":{"i1":{"type":"image","url_media":"u1"}}})", album);
    EXPECT_EQ(album.CoverTitle(), "Mine");
    EXPECT_EQ(album.CoverColor(), CoverColor::Black);
    EXPECT_EQ(album.CreationDate(), "01/02/2026");
    EXPECT_EQ(album.minAppVersion, "0");
    // The short link is the exception: a record without one clears the old value, while title,
    // colour and date stay.
    EXPECT_EQ(album.deeplink, "");
    EXPECT_FALSE(album.IsCustomCover());

    AlbumData fresh;
    Parse(R"({"deeplink":"d"})", fresh);
    EXPECT_EQ(fresh.CoverTitle(), "Your Title");

    // Parsing again into the same album replaces the values kept so far, and the custom image
    // address is what turns IsCustomCover on.
    Parse(R"({"cover":{"url_image":"c","title":"T","color":"white","url_image_custom":"cc"}})",
          album);
    EXPECT_EQ(album.CoverImageUrl(), "c");
    EXPECT_EQ(album.CoverTitle(), "T");
    EXPECT_EQ(album.CoverCustomImageUrl(), "cc");
    EXPECT_TRUE(album.IsCustomCover());
}

TEST_F(DatabaseManagerTest, MinAppVersionReadsAsTextInTheDevicesNumberFormat) {
    // A JSON number is formatted with the device's separator, so 1.5 becomes "1,5" under a comma.
    // A JSON string is taken as it stands, and a whole number such as 2 has no separator to
    // change.
    const struct {
        const char* separator;
        const char* version;
        const char* text;
    } cases[] = {
        {".", "1.5", "1.5"},
        {",", "1.5", "1,5"},
        {".", "2", "2"},
        {",", R"("1.5")", "1.5"},
    };
    for (const auto& c : cases) {
        engine::NumberFormat::SetDecimalSeparator(c.separator);
        AlbumData album;
        Parse(std::string(R"({"min_app_version":)") + c.version + "}", album);
        EXPECT_EQ(album.minAppVersion, c.text) << c.version << " with " << c.separator;
    }
}

TEST_F(DatabaseManagerTest, CustomBookIsReadForTheRunningPlatformWithNumberOrTextVersion) {
    // The platform has to be set before parsing, since the record holds one address for each
    // platform and the album keeps a single url.
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    AlbumData album;
    Parse(R"({"custom_book":{"url_android":"a.bundle","url_ios":"i.bundle","version":7}})", album);
    EXPECT_EQ(album.customBook().url, "a.bundle");
    EXPECT_EQ(album.customBook().version, 7u);

    engine::Application::SetPlatform(engine::RuntimePlatform::IPhonePlayer);
    // The version may be a number or a text: "8" gives the same kind of value as the 7 above. The
    // second parse replaces the custom book left by the first.
    Parse(R"({"custom_book":{"url_ios":"i.bundle","version":"8"}})", album);
    EXPECT_EQ(album.customBook().url, "i.bundle");
    EXPECT_EQ(album.customBook().version, 8u);
}

// The copy kept of a read record brings back what the written form leaves out.
TEST_F(DatabaseManagerTest, AReadRecordKeptReadsBackWithItsVersionAndCustomBook) {
    // Run for both platforms, because the kept copy must give back the address under a field that
    // the same platform reads.
    for (auto platform :
         {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
        engine::Application::SetPlatform(platform);
        AlbumData read;
        Parse(R"({"pages":{"i1":{"type":"video","url_media":"u1"}},"min_app_version":"2.5",)"
              R"("custom_book":{"url_android":"a.bundle","url_ios":"i.bundle","version":7}})",
              read);
        AlbumData kept;
        Parse(DatabaseManager::ReadRecordJson(read), kept);
        EXPECT_EQ(kept.minAppVersion, "2.5");
        EXPECT_EQ(kept.customBook().url, read.customBook().url);
        EXPECT_EQ(kept.customBook().version, 7u);
        // ASSERT rather than EXPECT, since the next line dereferences the page.
        ASSERT_TRUE(kept.GetPage(1).has_value());
        EXPECT_EQ(kept.GetPage(1)->urlMedia, "u1");
    }
    // An album without a custom book leaves the field out altogether and does not write an empty
    // one.
    AlbumData plain;
    EXPECT_FALSE(
        nlohmann::json::parse(DatabaseManager::ReadRecordJson(plain)).contains("custom_book"));
}

}  // namespace
}  // namespace quillora
