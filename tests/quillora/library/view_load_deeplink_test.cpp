#include "quillora/library/view_load_deeplink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/image_codec.h"
#include "platform/engine/object.h"
#include "platform/engine/settings.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/text.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/library/view_upload_view.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"

namespace quillora {
namespace {

using testing_support::RunFramesUntil;

// A photo as every image page of the album.
std::string Photo() {
    const engine::PixelImage picture{24, 16, std::vector<std::uint8_t>(24 * 16 * 4, 200)};
    std::string error;
    const auto jpeg = engine::EncodeJpeg(picture, 90, error);
    return {jpeg.begin(), jpeg.end()};
}
const std::string kPhoto = Photo();

// Serves "/<name>" for the album's files; `failing` makes every answer a
// 500, `portal` a captive portal's page, `stalling` holds every request
// unanswered until the server goes.
class FileServer {
  public:
    FileServer() {
        server.Routes().Get(
            R"(/(\w+\.\w+))", [this](const httplib::Request& req, httplib::Response& res) {
                {
                    std::unique_lock lock(mutex);
                    requested.push_back(req.matches[1]);
                    released.wait(lock, [this] { return !stalling; });
                }
                if (failing) {
                    res.status = 500;
                    return;
                }
                if (portal) {
                    res.set_content("<html>Sign in to use this network</html>", "text/html");
                    return;
                }
                res.set_content(kPhoto, "image/jpeg");
            });
        server.Start();
    }
    ~FileServer() {
        {
            std::lock_guard lock(mutex);
            stalling = false;
        }
        released.notify_all();
    }
    std::vector<std::string> Requested() {
        std::lock_guard lock(mutex);
        return requested;
    }

    testing_support::LoopbackServer server;
    std::atomic<bool> failing{false};
    std::atomic<bool> portal{false};
    std::mutex mutex;
    std::condition_variable released;
    bool stalling = false;  // under the mutex
    std::vector<std::string> requested;
};

class ViewLoadDeeplinkTest : public ::testing::Test {
  protected:
    ViewLoadDeeplinkTest() {
        backend->AnswerAutomatically(true);
        panel = testing_support::MakePanel(scene.Scene(), "Download");
        screen = panel->GetObject()->AddComponent<ViewLoadDeeplink>();
        auto* bar = panel->GetObject()->CreateChild("Bar");
        bar->AddComponent<engine::Image>();
        loading = bar->AddComponent<LoadingIconImage>();
        screen->SetLoadingImage(loading);
        screen->SetStateObjects(Child("Ready"), Child("Back"), Child("NotAvailable"),
                                Child("Offline"));
        screen->SetDownloadFailed(Child("Failed"), Child("TryAgain"));
        title = Child("Title")->AddComponent<engine::Text>();
        cover = Child("Cover")->AddComponent<engine::RawImage>();
        screen->SetBookFace(title, cover);
        Child("Back")->SetActive(false);
        for (const char* name : {"NotAvailable", "Offline", "Failed", "TryAgain"})
            Child(name)->SetActive(false);
        auto connection = panel->OnShow().Connect([this] { screen->OnViewShowed(); });
        connections.push_back(std::move(connection));
        connections.push_back(screen->albumReady.Connect([this] { ++ready; }));
        scene.RunFrames(1);
    }

    // The first call for a name creates the object and later calls find it again, so the
    // constructor and Shown() speak of the same one.
    engine::Object* Child(const std::string& name) {
        if (auto* found = panel->GetObject()->FindChild(name)) return found;
        return panel->GetObject()->CreateChild(name);
    }
    bool Shown(const std::string& name) { return Child(name)->ActiveSelf(); }

    // A record of `pages` image pages and a cover on the file server, under "a1".
    void PublishAlbum(int pages) {
        // The cover is 0.jpg and the pages count from 1, so an album of 8 pages has 9 files to
        // fetch.
        auto album = std::make_shared<AlbumData>();
        album->AddUser("a1", AlbumData::UserType::Creator);
        album->AddCover(files.server.Url("/0.jpg"), "Trip", "white");
        for (int n = 1; n <= pages; ++n)
            album->AddPage(std::to_string(n), files.server.Url("/" + std::to_string(n) + ".jpg"),
                           AlbumData::PageType::Image);
        backend->SetTreeJson("albums/a1", DatabaseManager::RecordJson(*album));
    }

    // Resetting the count makes `ready == 1` mean that this launch succeeded, whatever earlier
    // ones did.
    void Open() {
        ready = 0;
        screen->OnDeeplinkLaunch("a1");
    }
    // Where the screen stores the files of album "a1"; tests also place files here themselves.
    std::filesystem::path Folder() const { return data.Path() / "albums" / "a1"; }

    testing_support::TestScene scene;
    testing_support::ScriptedBackend backend;
    testing_support::TempDataPath data;
    FileServer files;
    AlbumManager* albums = scene.CreateObject("AlbumManager")->AddComponent<AlbumManager>();
    UIView* panel = nullptr;
    ViewLoadDeeplink* screen = nullptr;
    LoadingIconImage* loading = nullptr;
    engine::Text* title = nullptr;
    engine::RawImage* cover = nullptr;
    std::vector<engine::ScopedConnection> connections;
    int ready = 0;
};

TEST_F(ViewLoadDeeplinkTest, DownloadsMissingFilesInOrderThenResumesAfterAFailure) {
    PublishAlbum(8);
    files.failing = true;
    Open();
    ASSERT_GE(RunFramesUntil([&] { return Shown("TryAgain"); }), 0);
    // The cover was asked for three times, then the screen offers a way on.
    EXPECT_EQ(files.Requested(), (std::vector<std::string>{"0.jpg", "0.jpg", "0.jpg"}));
    EXPECT_TRUE(Shown("Back"));
    EXPECT_TRUE(Shown("Failed"));
    EXPECT_FALSE(Shown("Ready"));
    EXPECT_EQ(ready, 0);

    // A file already complete is never fetched again.
    std::ofstream(Folder() / "3.jpg") << "kept";
    files.failing = false;
    screen->OnButtonTryAgain();
    ASSERT_GE(RunFramesUntil([&] { return ready == 1; }), 0);
    EXPECT_EQ(files.Requested(),
              (std::vector<std::string>{"0.jpg", "0.jpg", "0.jpg", "0.jpg", "1.jpg", "2.jpg",
                                        "4.jpg", "5.jpg", "6.jpg", "7.jpg", "8.jpg"}));
    EXPECT_FALSE(Shown("Failed"));
    std::ifstream page(Folder() / "8.jpg");
    std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, kPhoto);
    EXPECT_TRUE(std::filesystem::exists(Folder() / ViewLoadDeeplink::kKeptRecordName));
}

// Each attempt ends once nothing arrived for the stall limit, so the screen
// still ends where the user can leave.
TEST_F(ViewLoadDeeplinkTest, AServerThatNeverAnswersEndsInTheFailedStateAfterTheRetries) {
    // Settings are shared by the whole process, so the old ones are kept for putting back.
    const engine::Settings before = engine::Settings::Current();
    engine::Settings settings = before;
    // With three attempts at the cover, one second each keeps the wait to a few real seconds.
    settings.webStallSeconds = 1;
    engine::Settings::Set(settings);
    PublishAlbum(1);
    {
        // Handlers read the flag on the server's threads, so it is set under their mutex and
        // before the launch sends anything.
        std::lock_guard lock(files.mutex);
        files.stalling = true;
    }
    Open();
    const bool left = RunFramesUntil([&] { return Shown("TryAgain"); }) >= 0;
    // Restored before the assertion, because a failing ASSERT leaves the test at once and would
    // keep the short limit for later tests.
    engine::Settings::Set(before);
    ASSERT_TRUE(left);
    EXPECT_EQ(files.Requested(), (std::vector<std::string>{"0.jpg", "0.jpg", "0.jpg"}));
    EXPECT_TRUE(Shown("Back"));
    EXPECT_EQ(ready, 0);
}

TEST_F(ViewLoadDeeplinkTest, AlbumFilesOnDiskOpenAfterOneSecondAndOfflineFromTheKeptRecord) {
    PublishAlbum(12);
    Open();
    ASSERT_GE(RunFramesUntil([&] { return ready == 1; }), 0);
    const auto fetched = files.Requested().size();
    EXPECT_EQ(fetched, 13u);

    // Everything on disk: no request, the single second's wait, then ready.
    Open();
    scene.RunFrames(1);  // the screen shows at once in the test panel
    const int frames = scene.RunUntil([&] { return ready == 1; }, 120);
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(files.Requested().size(), fetched);

    // The database cannot be reached: the kept record opens the same book offline.
    backend->SetRule([](const testing_support::ScriptedRequest& request)
                         -> std::optional<testing_support::Answer> {
        if (request.kind == testing_support::RequestKind::DatabaseGet)
            return testing_support::Answer::Fail(-3, "Network error");
        return std::nullopt;
    });
    Open();
    scene.RunUntil([&] { return ready == 1; }, 120);
    EXPECT_TRUE(Shown("Offline"));
    EXPECT_FALSE(Shown("NotAvailable"));
    ASSERT_TRUE(albums->AlbumTemp());
    EXPECT_TRUE(albums->AlbumTemp()->GetPage(12).has_value());
}

TEST_F(ViewLoadDeeplinkTest, TheBooksTitleAndCoverShowOnceTheRecordAndTheCoverAreIn) {
    PublishAlbum(1);
    Open();
    ASSERT_GE(RunFramesUntil([&] { return ready == 1; }), 0);
    EXPECT_EQ(title->GetText(), "Trip");
    EXPECT_TRUE(cover->GetObject()->ActiveSelf());
    EXPECT_EQ(cover->Texture().Width(), 24);
}

// A body that is no photo (a captive portal's sign-in page) is not kept as
// a page: it counts as a failed attempt, and the screen ends where the user
// tries again or leaves.
TEST_F(ViewLoadDeeplinkTest, AnAnswerThatIsNoPictureIsNotKeptAsAPage) {
    PublishAlbum(1);
    files.portal = true;
    Open();
    ASSERT_GE(RunFramesUntil([&] { return Shown("TryAgain"); }), 0);
    EXPECT_EQ(files.Requested(), (std::vector<std::string>{"0.jpg", "0.jpg", "0.jpg"}));
    EXPECT_FALSE(std::filesystem::exists(Folder() / "0.jpg"));
    EXPECT_TRUE(scene.Log().Contains("Download of 0.jpg failed (attempt 3 of 3)"));
    EXPECT_EQ(ready, 0);

    files.portal = false;
    screen->OnButtonTryAgain();
    ASSERT_GE(RunFramesUntil([&] { return ready == 1; }), 0);
    EXPECT_TRUE(std::filesystem::exists(Folder() / "1.jpg"));
}

// The service answers that the record is gone: its creator deleted the
// album. That is not "offline", and the copy kept for offline use goes.
TEST_F(ViewLoadDeeplinkTest, AnAlbumItsCreatorDeletedIsNotAvailableAndItsKeptRecordGoes) {
    PublishAlbum(1);
    Open();
    ASSERT_GE(RunFramesUntil([&] { return ready == 1; }), 0);
    ASSERT_TRUE(std::filesystem::exists(Folder() / ViewLoadDeeplink::kKeptRecordName));

    backend->SetTreeJson("albums/a1", "null");
    Open();
    scene.RunFrames(2);
    EXPECT_TRUE(Shown("NotAvailable"));
    EXPECT_FALSE(Shown("Offline"));
    EXPECT_FALSE(Shown("Ready"));
    EXPECT_EQ(ready, 0);
    EXPECT_FALSE(std::filesystem::exists(Folder() / ViewLoadDeeplink::kKeptRecordName));
}

// A read that hangs (up to the transport's stall limit) still leaves a way
// out, and its late answer does not start a download behind the user's back.
TEST_F(ViewLoadDeeplinkTest, BackIsThereWhileTheRecordIsReadAndALateAnswerIsDropped) {
    PublishAlbum(1);
    backend->AnswerAutomatically(false);
    Open();
    scene.RunFrames(2);
    EXPECT_TRUE(Shown("Back"));
    EXPECT_FALSE(Shown("NotAvailable"));
    screen->OnButtonNotAvailable();
    scene.RunFrames(60);
    EXPECT_FALSE(panel->IsViewActive());

    backend->CompleteAll();
    scene.RunFrames(120);
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(files.Requested().empty());
}

TEST_F(ViewLoadDeeplinkTest, AnAlbumNobodyPublishedIsNotAvailableUntilTheUserLeaves) {
    std::vector<std::string> events;
    connections.push_back(screen->albumNotExists.Connect([&] { events.push_back("not exists"); }));
    // This id has neither a record in the database nor a kept one on disk, unlike "a1" after a
    // download.
    screen->OnDeeplinkLaunch("nobody");
    scene.RunFrames(2);
    EXPECT_TRUE(Shown("NotAvailable"));
    EXPECT_TRUE(Shown("Back"));
    EXPECT_FALSE(Shown("Ready"));
    // Leaving is what raises albumNotExists, and just once; the screen then goes back to its
    // starting state. No file was requested, as there was no record to name one.
    screen->OnButtonNotAvailable();
    scene.RunFrames(60);
    EXPECT_EQ(events, std::vector<std::string>{"not exists"});
    EXPECT_FALSE(Shown("NotAvailable"));
    EXPECT_TRUE(Shown("Ready"));
    EXPECT_TRUE(files.Requested().empty());
}

}  // namespace
}  // namespace quillora
