/*
 * Publishes a finished book against a scripted backend and checks what the user sees and what the
 * service holds after success, refusal, a missing file or leaving early. The fixture signs the
 * creator in, writes a cover and twelve page files, and puts the album into the temporary slot,
 * from which the view takes it when shown. Cover and pages go up one after another, then the
 * record is written, and the link to the user follows it. Tests either let the backend answer by
 * itself, refuse chosen requests through Refuse, or hold answers back to look at the steps
 * between.
 */
#include "quillora/creation/view_complete.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>

#include "platform/device/share_sheet.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/unpublished_books.h"
#include "quillora/core/local_saver.h"
#include "quillora/core/pending_album.h"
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
        // The app's own sign-in state has to name the same user as the backend. It is static and
        // outlives the fixture, so the destructor signs out again.
        SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");
        // Shared entries are kept statically, so those of an earlier test would spoil the counts
        // here.
        device::ShareSheet::Clear();
        albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        album = std::make_shared<AlbumData>();
        album->AddUser("album-1", AlbumData::UserType::Creator);
        album->MakeCover("Trip", CoverColor::Black);
        Write(album->CoverImagePath());
        for (int n = 1; n <= 12; ++n) {
            // Page 6 is the one video, so one file has another extension and page type than the
            // rest.
            const bool video = n == 6;
            album->AddPage(std::to_string(n), "",
                           video ? AlbumData::PageType::Video : AlbumData::PageType::Image);
            Write(album->GetAlbumDirectory() / (std::to_string(n) + (video ? ".mp4" : ".jpg")));
        }
        albums->MoveAlbumToTempWithoutDeleting(album);
        auto* barObject = scene.CreateObject("Bar");
        engine::RectTransform::Ensure(barObject);
        bar = barObject->AddComponent<engine::Image>();
        auto* icon = barObject->AddComponent<LoadingIconImage>();
        icon->SetMaxRight(1300);  // a unit per thirteenth
        view = scene.CreateObject("Complete")->AddComponent<ViewComplete>();
        done = scene.CreateObject("AllDone")->AddComponent<engine::Text>();
        link = scene.CreateObject("Link")->AddComponent<engine::Text>();
        view->SetParts(icon, nullptr, nullptr, done, link);
        failed = scene.CreateObject("Failed")->AddComponent<engine::Text>();
        tryAgain = scene.CreateObject("TryAgain")->AddComponent<engine::Button>();
        replacePage = scene.CreateObject("ReplacePage")->AddComponent<engine::Button>();
        view->SetFailureParts(failed, tryAgain, replacePage);
        scene.RunFrames(1);
    }
    // Fails every request of `kind` whose path holds `part` while `refusing`.
    void Refuse(RequestKind kind, std::string part) {
        // The rule looks at `refusing` when a request arrives, so a test can lift the refusal
        // without setting a new rule. The kind and path part are copied because the rule is used
        // after Refuse has returned. An empty result leaves the request to the backend's usual
        // answer.
        backend->SetRule([this, kind, part](const testing_support::ScriptedRequest& request)
                             -> std::optional<testing_support::Answer> {
            if (!refusing || request.kind != kind || request.path.find(part) == std::string::npos) {
                return std::nullopt;
            }
            return testing_support::Answer::Fail(-13040, "refused");
        });
    }
    int Count(RequestKind kind, const std::string& part) const {
        int count = 0;
        for (const auto& request : backend->Requests()) {
            // The comparison adds 1 for a match and 0 otherwise. Refused requests are counted too,
            // so this gives attempts and not stored files.
            count += request.kind == kind && request.path.find(part) != std::string::npos;
        }
        return count;
    }
    bool BookCreatedLogged() const {
        for (const auto& event : backend->AnalyticsEvents()) {
            if (event.name == "book_created") return true;
        }
        return false;
    }
    bool Shown(const engine::Component* part) const { return part->GetObject()->ActiveSelf(); }
    // The could-not-publish state: nothing on the service links or records the book.
    void ExpectCouldNotPublish() {
        EXPECT_TRUE(Shown(failed));
        EXPECT_EQ(failed->GetText(), ViewComplete::kCouldNotPublish);
        EXPECT_TRUE(Shown(tryAgain));
        EXPECT_FALSE(Shown(done));
        EXPECT_EQ(link->GetText(), "");
        EXPECT_FALSE(BookCreatedLogged());
        // The text "null" is how the tree shows a place where nothing is stored.
        EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/album-1"), "null");
    }
    // All done, and the link to the user that follows the record.
    void RunUntilDone() {
        scene.RunUntil([&] { return Shown(done); }, 600);
        // The link to the user is written after the view already says done, so a test that checks
        // it needs these further frames.
        scene.RunFrames(5);
    }
    static void Write(const fs::path& file) {
        fs::create_directories(file.parent_path());
        // The text contains the file's name, so no two files hold the same bytes.
        std::ofstream(file, std::ios::binary) << "bytes of " << file.filename().string();
    }
    // The progress bar's value in thirteenths, to the nearest.
    long Thirteenths() const {
        // The bar's right offset runs from -1300 when empty to 0 when full, 100 units per file.
        // After four files it is -900, and 13 - 9 = 4. Rounding absorbs small float errors.
        return std::lround(13.0f + bar->GetRectTransform()->OffsetMax().x / 100.0f);
    }

    ~ViewCompleteTest() override { SignedInState::SetSignedOut(); }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    AlbumManager* albums = nullptr;
    std::shared_ptr<AlbumData> album;
    engine::Image* bar = nullptr;
    ViewComplete* view = nullptr;
    engine::Text* done = nullptr;
    engine::Text* link = nullptr;
    engine::Text* failed = nullptr;
    engine::Button* tryAgain = nullptr;
    engine::Button* replacePage = nullptr;
    // True from the start, so Refuse takes effect at once; a test sets it to false to let the
    // retry succeed.
    bool refusing = true;
};

TEST_F(ViewCompleteTest, UploadsCoverAndPagesInTurnThenPublishesTheRecord) {
    // With automatic answers off, a request stays pending until CompleteAll, which makes the order
    // of the uploads visible.
    backend->AnswerAutomatically(false);
    view->OnShowView();
    // Answered one request at a time: never two uploads at once, and the bar
    // moves a thirteenth per answered file.
    std::vector<long> steps;
    // The album enters the manager's list when publication ends, which ends the loop. The limit of
    // 300 frames keeps a stuck upload from hanging the test.
    for (int frame = 0; frame < 300 && albums->AlbumsCount() == 0; ++frame) {
        EXPECT_LE(backend->Pending().size(), 1u);
        backend->CompleteAll();
        scene.RunFrames(1);
        // Records a step only when the bar has moved and leaves out the empty start. Two files
        // finishing between looks would leave a number out of the list and fail the check below.
        if (Thirteenths() > 0 && (steps.empty() || steps.back() != Thirteenths())) {
            steps.push_back(Thirteenths());
        }
    }
    EXPECT_THAT(steps, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13));
    EXPECT_FALSE(album->CoverImageUrl().empty());
    for (int n = 1; n <= 12; ++n) EXPECT_FALSE(album->GetPage(n)->urlMedia.empty()) << n;
    EXPECT_FALSE(album->deeplink.empty());
    EXPECT_EQ(link->GetText(), album->deeplink) << "the user sees the link they share";
    EXPECT_NE(backend->TreeJson("albums/album-1").find(album->deeplink), std::string::npos);
    EXPECT_TRUE(backend->StoredObjects().count("albums/album-1/6.mp4"));
    std::vector<std::string> events;
    for (const auto& event : backend->AnalyticsEvents()) events.push_back(event.name);
    // Only the presence of this event matters; others may be recorded around it.
    EXPECT_THAT(events, ::testing::Contains("book_created"));

    view->OnButtonShare();
    ASSERT_EQ(device::ShareSheet::Shared().size(), 1u);
    EXPECT_EQ(device::ShareSheet::Shared()[0].text,
              std::string(ViewComplete::_shareText) + "\n" + album->deeplink);
    EXPECT_EQ(device::ShareSheet::Shared()[0].title, "QuilloraAR");
}

TEST_F(ViewCompleteTest, AFileRefusedThreeTimesStopsThePublicationAndTryAgainResumesIt) {
    // The fourth page is refused, so three pages are already up when the run stops and the retry
    // has something to resume.
    Refuse(RequestKind::StoragePutFile, "/4.jpg");
    view->OnShowView();
    scene.RunUntil([&] { return Shown(failed); }, 600);
    ExpectCouldNotPublish();
    EXPECT_EQ(Count(RequestKind::StoragePutFile, "/4.jpg"), ViewComplete::kAttempts);
    EXPECT_TRUE(scene.Log().Contains("Upload of albums/album-1/4.jpg failed (attempt 3 of 3)"));
    EXPECT_EQ(Count(RequestKind::StoragePutFile, "/5.jpg"), 0) << "the run stops at the refusal";
    EXPECT_EQ(backend->TreeJson("albums/album-1"), "null");
    // A page gets its address only once its file is stored; an empty one marks what is left to
    // upload.
    EXPECT_EQ(album->GetPage(4)->urlMedia, "");

    refusing = false;
    view->OnButtonTryAgain();
    EXPECT_FALSE(Shown(failed));
    RunUntilDone();
    // The leading slash matters: "1.jpg" alone would also match "11.jpg" and count two files.
    EXPECT_EQ(Count(RequestKind::StoragePutFile, "/1.jpg"), 1) << "files up stay up";
    // Three refused attempts and one that succeeds make four.
    EXPECT_EQ(Count(RequestKind::StoragePutFile, "/4.jpg"), ViewComplete::kAttempts + 1);
    EXPECT_NE(backend->TreeJson("albums/album-1").find(album->GetPage(4)->urlMedia),
              std::string::npos);
    EXPECT_TRUE(BookCreatedLogged());
    // The stored value is JSON text, so the quotes are part of it.
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/album-1"), R"("creator")");
    EXPECT_FALSE(album->unpublished);
}

TEST_F(ViewCompleteTest, AFailedRecordWriteIsNotAllDoneAndTryAgainWritesItWithoutUploading) {
    // The uploads are a different kind of request and still go through, so only the last stage
    // fails. The path part also occurs in "linked_albums/album-1", so a raw JSON write there would
    // be refused as well.
    Refuse(RequestKind::DatabaseSetRawJson, "albums/album-1");
    view->OnShowView();
    scene.RunUntil([&] { return Shown(failed); }, 600);
    ExpectCouldNotPublish();
    EXPECT_TRUE(album->unpublished);

    refusing = false;
    // Taken after the failure and before the retry, so an equal count afterwards proves that no
    // file went up twice.
    const int uploads = Count(RequestKind::StoragePutFile, "albums/");
    view->OnButtonTryAgain();
    RunUntilDone();
    EXPECT_EQ(Count(RequestKind::StoragePutFile, "albums/"), uploads);
    EXPECT_EQ(link->GetText(), album->deeplink);
    EXPECT_TRUE(BookCreatedLogged());
}

TEST_F(ViewCompleteTest, AMissingPageFileNamesThePageAndUploadsNothing) {
    fs::remove(album->GetAlbumDirectory() / "4.jpg");
    view->OnShowView();
    // A few frames are enough, since the missing file is found without waiting for the backend.
    scene.RunFrames(5);
    EXPECT_TRUE(Shown(failed));
    EXPECT_EQ(failed->GetText(), "Page 4 could not be made: go back and replace it");
    EXPECT_TRUE(Shown(replacePage));
    // Trying again could not bring the file back, so the way offered is to replace the page.
    EXPECT_FALSE(Shown(tryAgain));
    EXPECT_FALSE(Shown(done));
    // The files are checked before the first request, so not even the cover is uploaded for a book
    // that cannot be finished.
    EXPECT_TRUE(backend->Requests().empty());

    // Back to the review: the book being made stays in the slot.
    view->OnButtonReplacePage();
    view->OnHideView();
    // Leaving to replace a page keeps the book in the slot and out of the list. Leaving after a
    // failed upload, in the next test, moves it into the list instead.
    EXPECT_EQ(albums->AlbumTemp(), album);
    EXPECT_EQ(albums->AlbumsCount(), 0);
}

TEST_F(ViewCompleteTest, BackFromAFailureKeepsTheBookUnpublishedAndUnlinked) {
    SignedInState::SetSignedIn("u1", "Ann", "ann@example.test");  // a recent sign-in links at hide
    // The pages count from 1, so 0.jpg is the cover, and the refusal hits the first file to go up.
    Refuse(RequestKind::StoragePutFile, "/0.jpg");
    view->OnShowView();
    scene.RunUntil([&] { return Shown(failed); }, 600);
    view->OnHideView();
    scene.RunFrames(5);
    ASSERT_EQ(albums->AlbumsCount(), 1);
    EXPECT_TRUE(albums->Albums()[0]->unpublished);
    EXPECT_EQ(backend->TreeJson("users/u1/linked_albums/album-1"), "null");

    // The app starts anew: the cloud lists nothing, yet the device still has the book.
    albums->ClearAlbumList();
    // The empty list stands for a cloud that knows no book, so whatever appears next was read from
    // the device.
    albums->UpdateAlbumList("u1", {});
    scene.RunUntil([&] { return albums->AlbumsCount() == 1; }, 600);
    ASSERT_EQ(albums->AlbumsCount(), 1);
    const auto kept = albums->Albums()[0];
    // A different object with the same contents shows that the book was loaded from its files and
    // not kept in memory.
    EXPECT_NE(kept, album);
    EXPECT_EQ(kept->Id(), "album-1");
    EXPECT_TRUE(kept->unpublished);
    EXPECT_EQ(kept->UserTypeStr(), "creator");
    EXPECT_EQ(kept->CoverTitle(), album->CoverTitle());
    ASSERT_TRUE(kept->GetPage(12));
    EXPECT_EQ(kept->GetPage(12)->type, album->GetPage(12)->type);

    // Published again, it is kept no more.
    refusing = false;
    // The reloaded book goes back into the slot, because showing the view publishes what lies
    // there.
    albums->MoveAlbumToTemp(kept);
    view->OnShowView();
    RunUntilDone();
    EXPECT_FALSE(kept->unpublished);
    // This file marks a book as unpublished on the device; left behind, it would bring the book
    // back as unpublished at the next start.
    EXPECT_FALSE(fs::exists(kept->GetAlbumDirectory() / UnpublishedBooks::kFileName));
}

TEST_F(ViewCompleteTest, AReceivedLinkWaitsUntilThePublicationEnds) {
    int loads = 0;
    // Registered under the active scene's own name, so a reload of that scene only raises the
    // counter.
    engine::SceneManager::RegisterScene(engine::SceneManager::ActiveScene().Name(),
                                        [&loads](engine::Scene&) { ++loads; });
    backend->AnswerAutomatically(false);
    view->OnShowView();
    scene.RunFrames(2);
    // The link is accepted and saved at once, but the reload it asks for has to wait for the
    // upload.
    EXPECT_TRUE(OpenAlbumAtNextStart("-Nreceived"));
    EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink), "-Nreceived");
    scene.RunFrames(2);
    EXPECT_EQ(loads, 0) << "the book being uploaded stays";
    // Automatic answers take care of the requests still to come, and CompleteAll of those already
    // waiting.
    backend->AnswerAutomatically(true);
    backend->CompleteAll();
    scene.RunUntil([&] { return loads > 0; }, 600);
    // The wait ends at the first load, and exactly one must have happened by then.
    EXPECT_EQ(loads, 1);
}

TEST_F(ViewCompleteTest, WithoutATemporaryAlbumNothingStartsAndNothingIsShared) {
    // Passing null empties the slot that the fixture filled.
    albums->MoveAlbumToTemp(nullptr);
    view->OnShowView();
    // Sharing is tried without a book too: it must log its reason and leave the share sheet empty.
    view->OnButtonShare();
    EXPECT_TRUE(
        scene.Log().Contains("ViewComplete: There are not AlbumManager.Instance.AlbumTemp"));
    EXPECT_TRUE(
        scene.Log().Contains("ViewComplete: AlbumManager.Instance.AlbumTemp == null, Cant share, "
                             "because link is not ready"));
    EXPECT_TRUE(device::ShareSheet::Shared().empty());
    EXPECT_TRUE(backend->Requests().empty());
}

}  // namespace
}  // namespace quillora
