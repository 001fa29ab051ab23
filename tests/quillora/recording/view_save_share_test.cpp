#include "quillora/recording/view_save_share.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device/desktop_gallery.h"
#include "platform/device/gallery_permission.h"
#include "platform/device/share_sheet.h"
#include "platform/engine/audio/audio_source.h"
#include "quillora/albums/album_manager.h"
#include "quillora/recording/recording_controller.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/media.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Counts how often the preview hands control back, which shows whether closing it does so once,
// twice or not at all.
class SenderScreen : public PreviewSender {
  public:
    void StartCheckDeviceOrientation() override { ++restarts; }
    int restarts = 0;
};

class ViewSaveShareTest : public ::testing::Test {
  protected:
    ViewSaveShareTest() {
        device::GalleryPermission::Reset();
        device::ShareSheet::Clear();
        device::DesktopGallery::SetFolder(gallery.Path());
        albums = scene.CreateObject("Managers")->AddComponent<AlbumManager>();
        auto album = std::make_shared<AlbumData>();
        album->AddUser("album-1", AlbumData::UserType::Viewer);
        albums->MoveAlbumToTempWithoutDeleting(album);
        recording = scene.CreateObject("Recording")->AddComponent<RecordingController>();
        finished = recording->completed.Connect([](const std::string&) {});
        sender = scene.CreateObject("AR")->AddComponent<SenderScreen>();

        panel = testing_support::MakePanel(scene.Scene(), "SaveShare");
        preview = panel->GetObject()->AddComponent<ViewSaveShare>();
        picture = panel->GetObject()->CreateChild("Video")->AddComponent<engine::RawImage>();
        preview->_rawImagePlayer = picture;
        scene.RunFrames(1);
        // The result is dropped on purpose: reading the path also takes it, so the preview finds
        // no recording until a test reports one.
        RecordingController::LastRecordingPath();  // static: left by an earlier test
        fs::copy_file(testing_support::MediaPath("landscape.mp4"), clip);
    }
    // The gallery folder is set back to an empty path because the temporary one is removed right
    // after this body, while the static setting lives on.
    ~ViewSaveShareTest() override {
        device::ShareSheet::Clear();
        device::GalleryPermission::Reset();
        device::DesktopGallery::SetFolder({});
    }

    // A recording finishes and the AR screen opens the preview with itself.
    void OpenAfterRecording() {
        // The recording is reported first, since the preview looks for the last one when it is
        // shown. The wait is limited to 120 frames and its outcome is not asserted here, so a test
        // that depends on playback has to check it.
        recording->OnCompleted(clip.string());
        preview->OnShowView(sender);
        testing_support::RunDecodedUntil(
            scene, [&] { return preview->player()->IsPlaying(); }, 120);
    }

    // The log line a share leaves; "album-1" gives "AnalyticsLoger.LogShare: sharingType [video],
    // bookId [album-1]".
    std::string ShareLine(const std::string& id) const {
        return "AnalyticsLoger.LogShare: sharingType [video], bookId [" + id + "]";
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::TempDir gallery;
    // Initialised from `data`, so it must stay declared after it: members are built in the order
    // of declaration.
    fs::path clip = data.Path() / "recording.mp4";
    AlbumManager* albums = nullptr;
    RecordingController* recording = nullptr;
    SenderScreen* sender = nullptr;
    UIView* panel = nullptr;
    ViewSaveShare* preview = nullptr;
    engine::RawImage* picture = nullptr;
    engine::ScopedConnection finished;
};

// Follows one recording through its whole life: a press that comes too early, the first share, a
// repeated share, closing, and reopening with nothing new to play.
TEST_F(ViewSaveShareTest, PlaysTheLastRecordingAndSharesItIntoTheGallery) {
    recording->OnCompleted(clip.string());
    preview->OnShowView(sender);
    EXPECT_TRUE(panel->IsViewActive());
    EXPECT_FALSE(preview->player()->IsPlaying());
    preview->OnSaveShare();  // before the video plays
    scene.RunFrames(1);
    EXPECT_TRUE(device::ShareSheet::SharedFileSets().empty());

    testing_support::RunDecodedUntil(
        scene, [&] { return preview->player()->IsPlaying(); }, 120);
    ASSERT_TRUE(preview->player()->IsPlaying());
    EXPECT_TRUE(preview->player()->isLooping);
    EXPECT_EQ(picture->Texture(), preview->player()->Texture());

    preview->OnSaveShare();  // asks for the gallery first
    // The first press only asks for permission; the answer arrives with the next frame and the
    // share follows. Once granted, the press further down shares within the call itself, so no
    // frame is run there.
    EXPECT_TRUE(device::ShareSheet::SharedFileSets().empty());
    scene.RunFrames(1);
    ASSERT_EQ(device::ShareSheet::SharedFileSets().size(), 1u);
    const device::SharedFiles& shared = device::ShareSheet::SharedFileSets()[0];
    EXPECT_EQ(shared.request.files, std::vector<fs::path>{clip});
    EXPECT_TRUE(shared.request.text.empty() && shared.request.subject.empty() &&
                shared.request.mimeType.empty());
    // One copy landed in the gallery folder, and its size equals the clip's, so the file was not
    // cut short.
    ASSERT_EQ(shared.savedTo.size(), 1u);
    EXPECT_EQ(fs::file_size(shared.savedTo[0]), fs::file_size(clip));
    EXPECT_TRUE(scene.Log().Contains(ShareLine("album-1")));

    preview->OnSaveShare();  // granted now: at once
    EXPECT_EQ(device::ShareSheet::SharedFileSets().size(), 2u);

    panel->HideViewInstantly();
    EXPECT_EQ(sender->restarts, 1);
    EXPECT_FALSE(preview->player()->IsPlaying());
    EXPECT_FALSE(picture->Texture());

    // Shown again without a new recording: nothing plays, nothing is shared.
    panel->ShowViewInstantly();
    scene.RunFrames(30);
    EXPECT_FALSE(preview->player()->IsPlaying());
    preview->OnSaveShare();
    scene.RunFrames(1);
    EXPECT_EQ(device::ShareSheet::SharedFileSets().size(), 2u);
    // The sender was let go at the first close, so the count stays at 1 after this second one.
    panel->HideViewInstantly();
    EXPECT_EQ(sender->restarts, 1) << "the AR screen was handed back once";
}

TEST_F(ViewSaveShareTest, PlaysTheRecordingsSoundAndStopsWhenClosedWhateverItsState) {
    OpenAfterRecording();
    // The sound source sits on the same object as the picture, not on the panel.
    auto* sound = picture->GetObject()->GetComponent<engine::AudioSource>();
    EXPECT_TRUE(sound->IsPlaying()) << "the mixer takes only from a playing source";
    panel->HideViewInstantly();
    EXPECT_FALSE(sound->IsPlaying());

    // Closed while the video is still preparing.
    recording->OnCompleted(clip.string());
    // Shown and hidden without a frame between, so the preparation is still under way at the
    // close. The loop then waits for the decoder before each of 60 frames, giving a late
    // completion every chance to start playback by mistake.
    panel->ShowViewInstantly();
    panel->HideViewInstantly();
    for (int frame = 0; frame < 60; ++frame) {
        engine::VideoPlayer::WaitUntilDecoded();
        scene.RunFrames(1);
        ASSERT_FALSE(preview->player()->IsPlaying()) << "frame " << frame;
    }
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(ViewSaveShareTest, ARefusedGalleryShareNothingUntilPressedAgainWithPermission) {
    OpenAfterRecording();
    device::GalleryPermission::SetGrants(false);
    preview->OnSaveShare();
    scene.RunFrames(1);
    EXPECT_TRUE(device::ShareSheet::SharedFileSets().empty());
    EXPECT_FALSE(scene.Log().Contains("AnalyticsLoger.LogShare"));

    device::GalleryPermission::SetGrants(true);
    preview->OnSaveShare();
    scene.RunFrames(1);
    // One set, not two: the refused press was dropped and did not wait for the permission to
    // change.
    EXPECT_EQ(device::ShareSheet::SharedFileSets().size(), 1u);
}

TEST_F(ViewSaveShareTest, WithoutATemporaryAlbumTheShareNamesNoBook) {
    // Empties the slot the fixture filled. The missing id is replaced by "book_id_empty" in the
    // log line, and the share itself still goes through.
    albums->MoveAlbumToTempWithoutDeleting(nullptr);
    OpenAfterRecording();
    device::GalleryPermission::SetGrants(true);
    preview->OnSaveShare();
    scene.RunFrames(1);
    EXPECT_TRUE(scene.Log().Contains(ShareLine("book_id_empty")));
    EXPECT_EQ(device::ShareSheet::SharedFileSets().size(), 1u);
}

}  // namespace
}  // namespace quillora
