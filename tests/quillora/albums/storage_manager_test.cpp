/*
 * Runs StorageManager's upload and album removal against a scripted backend that records the
 * requests and decides how they end. An upload takes two requests, first the file and then its
 * download address, and its one result string arrives only once frames run. Removal sends a
 * deletion per page and calls back without waiting for the answers. The backend has to be
 * installed before the call, since an upload without one ends in "error" and a log line.
 */
#include "quillora/albums/storage_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/backend/scripted_services.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing_support::Answer;
using testing_support::RequestKind;
using testing_support::ScriptedBackend;
using testing_support::ScriptedRequest;

std::vector<std::string> Paths(const std::vector<ScriptedRequest>& requests) {
    std::vector<std::string> paths;
    for (const auto& request : requests) paths.push_back(request.path);
    return paths;
}

class StorageManagerTest : public ::testing::Test {
  protected:
    // The id given to AddUser as the creator is the one that later shows up as the folder in
    // storage paths, such as "a1" in albums/a1/1.jpg.
    std::shared_ptr<AlbumData> Album(const std::string& id) {
        auto album = std::make_shared<AlbumData>();
        album->AddUser(id, AlbumData::UserType::Creator);
        return album;
    }

    // An ofstream does not create folders, so the parent is made first. The stream is a temporary
    // and closes at the end of its statement, which puts the bytes on disk before an upload reads
    // them.
    static void Write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    testing_support::TestScene _scene;
    testing_support::TempDataPath _data;
};

TEST_F(StorageManagerTest, UploadAnswersTheDownloadAddressOfThatVeryFile) {
    ScriptedBackend scripted;
    scripted->AnswerAutomatically(true);
    scripted->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    // The folder of "trip 2024" is "trip%202024"; the decoded name must not be read.
    auto album = Album("trip 2024");
    Write(album->CoverImagePath(), "cover bytes");
    // Going up twice from the cover file reaches the folder that holds the album folders, so the
    // decoy sits beside the real one under the decoded name. The stored bytes checked below tell
    // which of the two was read.
    Write(album->CoverImagePath().parent_path().parent_path() / "trip 2024" / "0.jpg", "decoy");
    std::vector<std::string> results;

    StorageManager::UploadFile("albums/trip 2024/0.jpg", album->CoverImagePath(),
                               [&](std::string result) { results.push_back(result); });
    EXPECT_TRUE(results.empty()) << "completions reach the main thread first";
    _scene.RunFrames(3);

    // The address percent-encodes the slashes and the space of the object path, while the stored
    // object is looked up under the plain path.
    EXPECT_THAT(results,
                ElementsAre("https://storage.test/v0/b/quillora/o/albums%2Ftrip%202024%2F0.jpg"
                            "?alt=media&token=token-1"));
    EXPECT_EQ(scripted->StoredObjects().at("albums/trip 2024/0.jpg").bytes, "cover bytes");
    EXPECT_TRUE(_scene.Log().Entries().empty());
}

TEST_F(StorageManagerTest, EveryFailedUploadAnswersErrorOnce) {
    struct Case {
        std::string name;
        std::string childPath;
        bool fileExists;
        std::optional<Answer> upload;   // none: no backend installed
        std::optional<Answer> address;  // how the address request ends
        // The request kinds expected in order, compared only when a backend is installed. An empty
        // list there means that the upload ended before it sent anything.
        std::vector<RequestKind> requests;
        std::vector<std::string> log;
    };
    const auto put = RequestKind::StoragePutFile;
    const auto url = RequestKind::StorageGetDownloadUrl;
    // Split at "/" alone, a\..\b is a single segment and not a parent step, yet it is refused like
    // the real ".." segment. In the refused cases the file exists and the backend would accept the
    // upload, so the path alone causes the error.
    const std::vector<Case> cases = {
        {"missing file", "albums/a1/1.jpg", false, Answer::Complete(), {}, {}, {}},
        {"upload fails", "albums/a1/1.jpg", true, Answer::Fail(403), {}, {put}, {}},
        {"upload cancelled", "albums/a1/1.jpg", true, Answer::Cancel(), {}, {put}, {}},
        {"address fails",
         "albums/a1/1.jpg",
         true,
         Answer::Complete(),
         Answer::Fail(404),
         {put, url},
         {}},
        {"address cancelled",
         "albums/a1/1.jpg",
         true,
         Answer::Complete(),
         Answer::Cancel(),
         {put, url},
         {}},
        {"no backend",
         "albums/a1/1.jpg",
         true,
         std::nullopt,
         {},
         {},
         {"StorageManager UploadFile: The backend is not set up."}},
        {"parent segment",
         "albums/../1.jpg",
         true,
         Answer::Complete(),
         {},
         {},
         {"StorageManager UploadFile: unsafe storage path refused"}},
        {"backslash",
         "albums/a\\..\\b/1.jpg",
         true,
         Answer::Complete(),
         {},
         {},
         {"StorageManager UploadFile: unsafe storage path refused"}},
        {"control character",
         "albums/a\n1/1.jpg",
         true,
         Answer::Complete(),
         {},
         {},
         {"StorageManager UploadFile: unsafe storage path refused"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the file belong to the fixture and outlive a case, so both are reset here to
        // keep one case from affecting the next.
        _scene.Log().Clear();
        const auto file = _data.Path() / "page.jpg";
        std::filesystem::remove(file);
        if (c.fileExists) Write(file, "page bytes");
        // Declared inside the loop so that each case starts with its own backend and request list,
        // or with none when c.upload is empty.
        std::optional<ScriptedBackend> scripted;
        if (c.upload) {
            scripted.emplace();
            (*scripted)->SignInAs({"u1", "Ann", "ann@example.test", "password"});
            (*scripted)->SetRule([&c](const ScriptedRequest& request) {
                // A put request ends as c.upload says and any other kind as c.address says. With
                // Complete and Fail(404), the file is stored and the address request then fails,
                // which gives {put, url}.
                return request.kind == RequestKind::StoragePutFile ? c.upload : c.address;
            });
        }
        std::vector<std::string> results;

        StorageManager::UploadFile(c.childPath, file,
                                   [&](std::string result) { results.push_back(result); });
        _scene.RunFrames(3);

        // ElementsAre demands exactly one element, so a callback that never comes fails here just
        // as a second one does.
        EXPECT_THAT(results, ElementsAre("error"));
        EXPECT_EQ(_scene.Log().Lines(), c.log);
        if (scripted) {
            std::vector<RequestKind> kinds;
            for (const auto& request : (*scripted)->Requests()) kinds.push_back(request.kind);
            EXPECT_EQ(kinds, c.requests);
        }
    }
}

TEST_F(StorageManagerTest, RemovingAnAlbumAsksOneDeletionPerPageAndCallsBackAtOnce) {
    ScriptedBackend scripted;
    auto album = Album("a1");
    for (int n = 1; n <= 12; ++n) {
        // Pages 3 and 12 are videos, one in the middle and one at the end, to show that the file
        // extension follows each page's own type.
        const bool video = n == 3 || n == 12;
        album->AddPage(std::to_string(n), "https://x/" + std::to_string(n),
                       video ? AlbumData::PageType::Video : AlbumData::PageType::Image);
    }
    int calls = 0;
    StorageManager::RemoveAlbumFolder(*album, [&] { ++calls; });

    // No frame has run and no request has been answered yet, so the callback must have come from
    // within RemoveAlbumFolder itself.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scripted->Pending().size(), 12u) << "called back before any deletion ended";
    EXPECT_THAT(
        Paths(scripted->Requests(RequestKind::StorageDelete)),
        ElementsAre("albums/a1/1.jpg", "albums/a1/2.jpg", "albums/a1/3.mp4", "albums/a1/4.jpg",
                    "albums/a1/5.jpg", "albums/a1/6.jpg", "albums/a1/7.jpg", "albums/a1/8.jpg",
                    "albums/a1/9.jpg", "albums/a1/10.jpg", "albums/a1/11.jpg", "albums/a1/12.mp4"));
    // This counts requests of every kind, so it also rules out anything sent besides the twelve
    // deletions.
    EXPECT_EQ(scripted->Requests().size(), 12u) << "the cover stays";

    // Refused or missing objects leave no trace.
    for (auto index : scripted->Pending()) scripted->Fail(index, 404);
    _scene.RunFrames(2);
    EXPECT_TRUE(_scene.Log().Entries().empty());
}

TEST_F(StorageManagerTest, RemovingSkipsMissingPages) {
    ScriptedBackend scripted;
    auto album = Album("a1");
    // The gap at 4 lies inside the numbering. A removal that stopped at the first missing page
    // would send 3 deletions instead of 11.
    for (int n : {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12})
        album->AddPage(std::to_string(n), "u", AlbumData::PageType::Image);
    int calls = 0;
    StorageManager::RemoveAlbumFolder(*album, [&] { ++calls; });

    EXPECT_EQ(calls, 1);
    const auto paths = Paths(scripted->Requests(RequestKind::StorageDelete));
    EXPECT_EQ(paths.size(), 11u);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "albums/a1/4.jpg"), 0);
}

TEST_F(StorageManagerTest, AnUnsafeAlbumIdReachesNoRequestButStillCallsBack) {
    ScriptedBackend scripted;
    for (std::string id : {"", ".", "..", "a/b", "a\\b", "a.b", "a\tb"}) {
        SCOPED_TRACE(id);
        _scene.Log().Clear();
        auto album = Album(id);
        // With a page in the album there is something to delete, so an empty request list shows a
        // refusal and not merely an empty album.
        album->AddPage("1", "u", AlbumData::PageType::Image);
        int calls = 0;
        StorageManager::RemoveAlbumFolder(*album, [&] { ++calls; });

        EXPECT_EQ(calls, 1);
        // The backend is shared by all ids and its requests are not cleared, so this holds only if
        // no earlier id sent a request either.
        EXPECT_TRUE(scripted->Requests().empty());
        EXPECT_THAT(_scene.Log().Lines(),
                    ElementsAre("StorageManager RemoveAlbumFolder: unsafe album id refused"));
    }
}

}  // namespace
}  // namespace quillora
