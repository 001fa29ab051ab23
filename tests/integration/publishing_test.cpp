#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/settings.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/creation/view_complete.h"
#include "tests/integration/live_backend.h"
#include "tests/integration/storage_proxy.h"

namespace quillora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Ann's made book waits in the slot for the completion screen, the storage
// behind a proxy that can refuse uploads.
class PublishingTest : public testing_support::LiveBackend {
  protected:
    PublishingTest() {
        // Works on a copy of the current settings, so every field but the storage address keeps
        // its value. This comes before the sign-up and the view, so neither is created under the
        // direct address.
        engine::Settings settings = engine::Settings::Current();
        settings.backend.storageUrl = proxy.BaseUrl();
        engine::Settings::Set(settings);
        creator = SignedUpDevice("Ann", "ann@example.test");
        Use(creator);
        auto* albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        album = std::make_shared<AlbumData>();
        album->AddUser(DatabaseManager::CreatAlbumId(), AlbumData::UserType::Creator);
        album->MakeCover("Trip", CoverColor::White);
        Write(album->CoverImagePath());
        for (int n = 1; n <= 12; ++n) {
            album->AddPage(std::to_string(n), "", AlbumData::PageType::Image);
            Write(album->PagePath(n, AlbumData::PageType::Image));
        }
        // Handed over only now that the cover and all twelve page files are on disk. The test
        // keeps its own pointer to compare ids and paths later.
        albums->MoveAlbumToTempWithoutDeleting(album);
        view = scene.CreateObject("Complete")->AddComponent<ViewComplete>();
        done = scene.CreateObject("AllDone")->AddComponent<engine::Text>();
        failed = scene.CreateObject("Failed")->AddComponent<engine::Text>();
        view->SetParts(nullptr, nullptr, nullptr, done,
                       scene.CreateObject("Link")->AddComponent<engine::Text>());
        view->SetFailureParts(
            failed, scene.CreateObject("TryAgain")->AddComponent<engine::Button>(), nullptr);
        scene.RunFrames(1);
    }
    // The stream is a temporary and closes at the end of its statement, so the file is complete on
    // return. Files with different names get different bytes, which lets a mixed-up page show in
    // the comparison.
    static void Write(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "bytes of " << file.filename().string();
    }
    // A file that cannot be opened gives an empty vector, not an error.
    static Bytes FileBytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static bool Shown(const engine::Component* part) { return part->GetObject()->ActiveSelf(); }

    // Built before the constructor body runs, which needs its address.
    testing_support::StorageProxy proxy{servicePort};
    testing_support::Device creator;
    std::shared_ptr<AlbumData> album;
    ViewComplete* view = nullptr;
    engine::Text* done = nullptr;
    engine::Text* failed = nullptr;
};

TEST_F(PublishingTest, RefusedUploadsLeaveNoRecordAndTryAgainPublishesTheWholeBook) {
    proxy.RefuseUploads(true);
    view->OnShowView();
    ASSERT_TRUE(RunUntil([&] { return Shown(failed); }));
    EXPECT_FALSE(Shown(done));
    EXPECT_FALSE(ReadNode("albums/" + album->Id()).Exists());
    EXPECT_FALSE(ReadNode("users/" + creator.userId + "/linked_albums/" + album->Id()).Exists());

    proxy.RefuseUploads(false);
    view->OnButtonTryAgain();
    ASSERT_TRUE(RunUntil([&] { return Shown(done); }));
    EXPECT_FALSE(Shown(failed));
    // Waited for separately, because the link may land after the done text shows.
    ASSERT_TRUE(RunUntil([&] {
        return ReadNode("users/" + creator.userId + "/linked_albums/" + album->Id()).Exists();
    }));
    // Starts with nothing but the id, so what is compared below came from the database and not
    // from memory.
    auto read = std::make_shared<AlbumData>();
    read->AddUser(album->Id(), AlbumData::UserType::Creator);
    // Empty until the callback runs, which keeps "no answer yet" apart from "answered, but not
    // found".
    std::optional<bool> found;
    DatabaseManager::GetAlbumData(read, [&](DatabaseManager::RecordRead r) {
        found = r == DatabaseManager::RecordRead::Found;
    });
    ASSERT_TRUE(RunUntil([&] { return found.has_value(); }));
    ASSERT_EQ(found, true);
    EXPECT_EQ(read->deeplink, album->deeplink);
    EXPECT_EQ(Fetched(read->CoverImageUrl()), FileBytes(album->CoverImagePath()));
    for (int n = 1; n <= 12; ++n) {
        const auto page = read->GetPage(n);
        // Must stop the test here, since the next check dereferences the page.
        ASSERT_TRUE(page.has_value()) << n;
        EXPECT_EQ(Fetched(page->urlMedia),
                  FileBytes(album->PagePath(n, AlbumData::PageType::Image)))
            << "page " << n;
    }
}

}  // namespace
}  // namespace quillora
