/*
 * Runs the last step of making an album against a scripted backend: the album in the registry's
 * temporary slot is uploaded, published and shared by ViewComplete. The fixture prepares the
 * album, its files, the signed-in user, the bar and the link text. A test then decides how the
 * backend answers, calls OnShowView and lets frames pass until the registry counts an album. What
 * is checked afterwards is left behind on all sides: URLs in the album, stored files, analytics,
 * the log and the share sheet.
 */
#include "quillora/creation/view_complete.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>

#include "platform/device/share_sheet.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/albums/album_manager.h"
#include "quillora/core/signed_in_state.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing_support::RequestKind;

// A made album in the registry's temporary slot: cover and twelve page files.
class ViewCompleteTest : public ::testing::Test {
  protected:
    ViewCompleteTest() {
        backend->AnswerAutomatically(true);
        // The creator, signed in: the storage takes an album's files from its creator only.
        backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
        SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
        // The share sheet is reached through static calls, so entries from an earlier test in the
        // same process would otherwise count in this one.
        device::ShareSheet::Clear();
        albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        album = std::make_shared<AlbumData>();
        album->AddUser("album-1", AlbumData::UserType::Creator);
        album->MakeCover("Trip", CoverColor::Black);
        Write(album->CoverImagePath());
        for (int n = 1; n <= 12; ++n) {
            const bool video = n == 6;
            album->AddPage(std::to_string(n), "",
                           video ? AlbumData::PageType::Video : AlbumData::PageType::Image);
            // A page's file is named after its number, 1.jpg to 12.jpg with 6.mp4 as the one
            // video. Deleting such a file is enough to make the view treat the page as missing.
            Write(album->GetAlbumDirectory() / (std::to_string(n) + (video ? ".mp4" : ".jpg")));
        }
        // OnShowView takes no album; the view looks in this slot, so it has to be filled before
        // the view is shown.
        albums->MoveAlbumToTempWithoutDeleting(album);
        auto* barObject = scene.CreateObject("Bar");
        engine::RectTransform::Ensure(barObject);
        bar = barObject->AddComponent<engine::Image>();
        auto* icon = barObject->AddComponent<LoadingIconImage>();
        // With 1300 units for 13 files, one cover and twelve pages, each file is worth 100 units.
        icon->SetMaxRight(1300);  // a unit per thirteenth
        view = scene.CreateObject("Complete")->AddComponent<ViewComplete>();
        auto* done = scene.CreateObject("AllDone")->AddComponent<engine::Text>();
        link = scene.CreateObject("Link")->AddComponent<engine::Text>();
        view->SetParts(icon, nullptr, nullptr, done, link);
        scene.RunFrames(1);
    }
    static void Write(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << "bytes of " << file.filename().string();
    }
    // The progress bar's value in thirteenths, to the nearest.
    long Thirteenths() const {
        // The right offset runs from -1300 for an empty bar to 0 for a full one: -900 gives 13 - 9
        // = 4. Rounding keeps float error out of the comparison.
        return std::lround(13.0f + bar->GetRectTransform()->OffsetMax().x / 100.0f);
    }

    // The signed-in user is static state and outlives the fixture, so it is reset for the next
    // test.
    ~ViewCompleteTest() override { SignedInState::SetSignedOut(); }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    AlbumManager* albums = nullptr;
    std::shared_ptr<AlbumData> album;
    engine::Image* bar = nullptr;
    ViewComplete* view = nullptr;
    engine::Text* link = nullptr;
};

TEST_F(ViewCompleteTest, UploadsCoverAndPagesInTurnThenPublishesTheRecord) {
    // Requests now stay pending until CompleteAll, which is what gives the count of pending
    // requests below its meaning.
    backend->AnswerAutomatically(false);
    view->OnShowView();
    // Answered one request at a time: never two uploads at once, and the bar
    // moves a thirteenth per answered file.
    std::vector<long> steps;
    // An album counted by the registry marks the end of the flow. The limit of 300 frames turns a
    // stalled upload into failed expectations instead of an endless loop.
    for (int frame = 0; frame < 300 && albums->AlbumsCount() == 0; ++frame) {
        EXPECT_LE(backend->Pending().size(), 1u);
        backend->CompleteAll();
        scene.RunFrames(1);
        // Zero is left out and a value that stays for several frames is noted once. A skipped step
        // or a step back would therefore show up in the list.
        if (Thirteenths() > 0 && (steps.empty() || steps.back() != Thirteenths())) {
            steps.push_back(Thirteenths());
        }
    }
    EXPECT_THAT(steps, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
    EXPECT_FALSE(album->CoverImageUrl().empty());
    for (int n = 1; n <= 12; ++n) EXPECT_FALSE(album->GetPage(n)->urlMedia.empty()) << n;
    EXPECT_FALSE(album->deeplink.empty());
    EXPECT_EQ(link->GetText(), album->deeplink) << "the user sees the link they share";
    // The record is searched as text: the link has to stand somewhere below the album's node,
    // whatever the field is called.
    EXPECT_NE(backend->TreeJson("albums/album-1").find(album->deeplink), std::string::npos);
    // Stored files sit under the album's id and keep their local file name.
    EXPECT_TRUE(backend->StoredObjects().count("albums/album-1/6.mp4"));
    std::vector<std::string> events;
    for (const auto& event : backend->AnalyticsEvents()) events.push_back(event.name);
    EXPECT_THAT(events, ::testing::Contains("book_created"));

    view->OnButtonShare();
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(ViewComplete::_shareText) + "\n" + album->deeplink);
    EXPECT_EQ(device::ShareSheet::Shared()[0].title, "QuilloraAR");
}

TEST_F(ViewCompleteTest, AMissingPageIsSkippedAndAFailedCoverIsStoredAsError) {
    fs::remove(album->GetAlbumDirectory() / "4.jpg");
    // Only the first file upload fails; for all other requests the empty result leaves the answer
    // to the backend, which still answers automatically. The cover is uploaded before the pages,
    // so the failure falls on it.
    backend->SetRule([first = true](const testing_support::ScriptedRequest& request) mutable
                     -> std::optional<testing_support::Answer> {
        if (request.kind != RequestKind::StoragePutFile || !first) return std::nullopt;
        first = false;
        return testing_support::Answer::Fail(-13040, "upload failed");
    });
    view->OnShowView();
    scene.RunUntil([&] { return albums->AlbumsCount() == 1; }, 200);
    // A failed upload does not stop the flow: the album is registered all the same, with this word
    // in place of the cover's URL.
    EXPECT_EQ(album->CoverImageUrl(), "error");
    EXPECT_TRUE(scene.Log().Contains("ViewComprele: UploadFile == error"));
    EXPECT_TRUE(
        scene.Log().Contains("UploadMedia: mediaRef == null || string.IsNullOrEmpty(filePath) || "
                             "!File.Exists(filePath)"));
    EXPECT_EQ(album->GetPage(4)->urlMedia, "");
    // One of the thirteen steps is not made, 13 - 1 = 12, so the bar stays short of full even
    // though the album has been registered.
    EXPECT_EQ(Thirteenths(), 12);
}

TEST_F(ViewCompleteTest, WithoutATemporaryAlbumNothingStartsAndNothingIsShared) {
    // This empties the slot that the fixture filled.
    albums->MoveAlbumToTemp(nullptr);
    view->OnShowView();
    view->OnButtonShare();
    EXPECT_TRUE(
        scene.Log().Contains("ViewComplete: There are not AlbumManager.Instance.AlbumTemp"));
    EXPECT_TRUE(
        scene.Log().Contains("ViewComplete: AlbumManager.Instance.AlbumTemp == null, Cant share, "
                             "because link is not ready"));
    EXPECT_TRUE(device::ShareSheet::Shared().empty());
    // The check covers the fixture as well: its setup must not leave a request in the backend's
    // record.
    EXPECT_TRUE(backend->Requests().empty());
}

}  // namespace
}  // namespace quillora
