// A viewer opens a book a creator shared: the download screen fetches it from
// the real service with progress, the AR screen shows it on the table, and a
// recording made there is previewed and shared. The service's file storage is
// reached through a proxy that tells exactly which files were fetched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_device.h"
#include "platform/ar/simulated_room.h"
#include "platform/backend/database.h"
#include "platform/backend/database_reference.h"
#include "platform/device/desktop_android.h"
#include "platform/device/desktop_gallery.h"
#include "platform/device/gallery_permission.h"
#include "platform/device/java_bridge.h"
#include "platform/device/share_sheet.h"
#include "platform/engine/application.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/image_codec.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/preferences.h"
#include "platform/engine/render/renderer.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/settings.h"
#include "platform/engine/thread_pool.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/engine/web_worker.h"
#include "quillora/albums/album_manager.h"
#include "quillora/albums/database_manager.h"
#include "quillora/albums/storage_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/ar/ar_view.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/book_manager.h"
#include "quillora/ar/page_item.h"
#include "quillora/ar/tracked_plane_controller.h"
#include "quillora/core/local_saver.h"
#include "quillora/library/album_download_screen.h"
#include "quillora/library/view_load_deeplink.h"
#include "quillora/recording/recording_controller.h"
#include "quillora/recording/view_save_share.h"
#include "quillora/ui/ui_view.h"
#include "scenes/download_panels.h"
#include "scenes/main_scene.h"
#include "scenes/scene_lookup.h"
#include "tests/integration/live_backend.h"
#include "tests/integration/settled_frames.h"
#include "tests/integration/storage_proxy.h"
#include "tests/support/book_bundle.h"
#include "tests/support/media.h"
#include "tests/support/media_probe.h"
#include "tests/support/recording/frame_time_clock.h"
#include "tests/support/zip_builder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using scenes::Control;
using scenes::FindControl;

constexpr int kSettleFrames = 60;
// Publish, AlbumFiles and ExpectCustomBookFilled all rely on this being the one page that is a
// video.
constexpr int kVideoPage = 5;

// The album's files in the order the download screen fetches them.
Names AlbumFiles(int from = 0) {
    // Number 0 is the cover. From 0 the list has 14 names, 0.jpg to 12.jpg with 5.mp4 in its place
    // and then the bundle, which matches the bar's 14 steps. From 5 it has nine: 5.mp4, 6.jpg to
    // 12.jpg and the bundle.
    Names names;
    for (int n = from; n <= 12; ++n)
        names.push_back(std::to_string(n) + (n == kVideoPage ? ".mp4" : ".jpg"));
    names.push_back("book.bundle");
    return names;
}

// Photos whose widths tell which page they are.
void WriteJpeg(const fs::path& path, int width) {
    // Four rows of four bytes per pixel, all of one value: a width of 20 takes 320 bytes. JPEG may
    // change the values but keeps the size, so the width can identify the page after the download.
    engine::PixelImage image{width, 4, std::vector<std::uint8_t>(width * 4 * 4, 180)};
    std::string error;
    ASSERT_FALSE(engine::WriteFileAtomically(path, engine::EncodeJpeg(image, 90, error)));
}
// The cover gets 10, page 1 gets 20 and page 12 gets 130. No two are equal and none is 0, which
// ExpectCustomBookFilled takes as "no picture yet".
int PhotoWidth(int page) {
    return 10 * (page + 1);
}

// The viewer's Android phone against the real service, the creator's album
// published before the app starts, the storage behind the counting proxy.
class OpeningASharedBookTest : public testing_support::LiveBackend {
  protected:
    // The base fixture and the members, the proxy and the temporary folders among them, are built
    // before this body runs, so their paths and addresses can be used here.
    OpeningASharedBookTest() {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        device::InstallDesktopAndroid();
        device::GalleryPermission::Reset();
        device::ShareSheet::Clear();
        device::DesktopGallery::SetFolder(gallery.Path());
        ar::SimulatedDevice::Reset();
        // A small phone: every frame draws the room, so fewer pixels keep the test quick.
        engine::Screen::SetPanel(540, 960, 240.0f);
        LocalSaver::SetBool(LocalSaver::SaverVar::FirstStart, false);
        LocalSaver::SetBool(LocalSaver::SaverVar::Tutorial, false);
        // The recording test expects exactly one audio stream in its file; this preference and the
        // "tone" microphone below set up the sound for it.
        engine::Preferences::SetString("mic", "true");
        // Starts from the current settings because the base fixture has already pointed them at
        // the service. Only the storage address goes to the proxy; the other backend addresses
        // stay as they are.
        engine::Settings settings = engine::Settings::Current();
        settings.backend.storageUrl = proxy.BaseUrl();
        settings.microphone = "tone";
        engine::Settings::Set(settings);
        scenes::RegisterMainScene();
        std::string error;
        if (!engine::Renderer::StartHeadless(&error)) ADD_FAILURE() << "no renderer: " << error;
        // Comes last so that the uploads already run with the settings above. A failed ASSERT
        // inside it is fatal, and GoogleTest then skips the test body.
        Publish();
    }
    ~OpeningASharedBookTest() override {
        // Jobs on the pool have to finish before the bridge, the gallery and the renderer they may
        // use are reset. The proxy is a member of this class, so it is destroyed before the base
        // fixture's service.
        engine::ThreadPool::Instance().WaitUntilIdle();
        device::java::RemoveAllClasses();
        device::DesktopGallery::SetFolder({});
        device::ShareSheet::Clear();
        ar::SimulatedDevice::Reset();
        engine::Screen::Reset();
        engine::Renderer::Stop();
    }

    // Ann uploads a cover, eleven photos, a video and a custom book of twelve
    // pages, then writes the album's record.
    void Publish() {
        auto creator = SignedUpDevice("Ann", "ann@example.test");
        Use(creator);
        albumId = DatabaseManager::CreatAlbumId();
        std::map<std::string, std::string> urls;
        for (const std::string& name : AlbumFiles()) {
            const fs::path local = creatorFiles.Path() / name;
            if (name == "book.bundle") {
                // The bundle is a zip of a manifest and a model with twelve pages, as many as the
                // record below lists.
                testing_support::WriteZip(
                    local, {{"manifest.json",
                             testing_support::Manifest(testing_support::kCustomBookAsset)},
                            {"model.glb", testing_support::Glb(testing_support::BookModel(12))}});
            } else if (name.ends_with(".mp4")) {
                fs::copy_file(testing_support::MediaPath("landscape.mp4"), local);
            } else {
                // std::stoi reads the leading digits and stops at the dot, so "12.jpg" gives 12
                // and a width of 130.
                WriteJpeg(local, PhotoWidth(std::stoi(name)));
            }
            StorageManager::UploadFile("albums/" + albumId + "/" + name, local,
                                       [&urls, name](std::string url) { urls[name] = url; });
            // Files go up one at a time. The callback fills the map on failure too, with the text
            // "error", so the end of the wait does not prove success and the next line checks it.
            ASSERT_TRUE(RunUntil([&] { return urls.contains(name); }));
            ASSERT_NE(urls[name], "error") << name;
        }
        nlohmann::json pages;
        for (int n = 1; n <= 12; ++n) {
            // The cover takes index 0, so index `n` is page `n`: 5 gives "5.mp4", whose type is
            // set to "video" below.
            const std::string file = AlbumFiles()[n];
            pages["i" + std::to_string(n)] = {{"type", n == kVideoPage ? "video" : "image"},
                                              {"url_media", urls[file]}};
        }
        const nlohmann::json record = {
            {"pages", pages},
            {"cover", {{"url_image", urls["0.jpg"]}, {"title", "Lisbon"}, {"color", "black"}}},
            {"deeplink", service.LinkDomain() + "/lisbon"},
            {"creation_date", "12/24/2026"},
            {"custom_book",
             {{"url_android", urls["book.bundle"]},
              {"url_ios", urls["book.bundle"]},
              {"version", 1}}}};
        auto written = backend::Database::DefaultInstance()
                           ->RootReference()
                           .Child("albums/" + albumId)
                           .SetRawJsonValueAsync(record.dump());
        ASSERT_TRUE(Finish(written));
        ASSERT_TRUE(written.IsCompletedSuccessfully());
        // Uploads must not count as downloads. The tests compare the proxy's list exactly, so it
        // has to be empty before the viewer starts.
        ASSERT_TRUE(proxy.TakeDownloads().empty());
    }

    // Bo's phone: signed in, the app started and settled on its menu.
    void StartViewer() {
        // Signing up makes a new device with its own data folder, and Use replaces Ann's client,
        // so nothing she had locally can pass for a downloaded file.
        Use(SignedUpDevice("Bo", "bo@example.test"));
        engine::SceneManager::LoadScene(scenes::kMainSceneName);
        ASSERT_TRUE(RunUntil([] {
            auto* splash = Control<UIView>("Splash");
            return splash && !splash->IsViewActive();
        }));
        Frames(kSettleFrames);
        // Set once the scene is up and before any recording starts, so the recording test gets
        // this clock.
        RecordingController::Instance()->clockFactory = [] {
            return std::make_shared<testing_support::FrameTimeClock>();
        };
        RecordingController::LastRecordingPath();  // static: left by an earlier test
    }

    // The link arrives, as the start-up flow hands on a received one.
    void OpenLink() {
        auto* startup = engine::SceneManager::ActiveScene().FindObjectOfType<MasterView>();
        ASSERT_NE(startup, nullptr);
        // The event carries the album's id, not the link text.
        startup->DeeplinkLaunch.Invoke(albumId);
    }

    // The steps the bar shows, read from its drawn width: 0 to 14.
    static int ProgressSteps() {
        // The drawn width as a share of the full width, times the number of steps: a half-filled
        // bar reads 7 of 14. Rounding is needed because a width is a float, and a step that comes
        // out slightly under 5 would be cut to 4.
        auto* fill = Control<engine::RectTransform>("LoadDeeplink/Progress/Fill");
        return static_cast<int>(
            std::lround(fill->Width() / scenes::kProgressWidth * AlbumDownloadScreen::kSteps));
    }
    // Runs frames until `done`, noting each new value the bar shows.
    std::vector<int> WatchProgressUntil(const std::function<bool()>& done) {
        // A value is added only when it differs from the last one, so frames showing 0, 0, 1, 1, 2
        // give 0, 1, 2. A step the bar jumped over is missing from the list, and a step back adds
        // an entry, so comparing with a full sequence catches both.
        std::vector<int> shown;
        EXPECT_TRUE(RunUntil([&] {
            if (Control<UIView>("LoadDeeplink")->IsViewActive() &&
                (shown.empty() || shown.back() != ProgressSteps()))
                shown.push_back(ProgressSteps());
            // Asked after the value is noted, so the bar's state in the final frame is part of the
            // result.
            return done();
        }));
        return shown;
    }
    static bool Shown(const std::string& path) { return FindControl(path)->ActiveInHierarchy(); }

    // The whole album fetched, the custom book in, the ready button shown;
    // the bar passes every step from the `onDevice` files already there.
    void Download(int onDevice = 0) {
        OpenLink();
        // The ready button alone does not end the wait: the bar must also reach step 14, which
        // takes the custom book.
        const auto shown =
            WatchProgressUntil([] { return Shown("LoadDeeplink/Ready") && ProgressSteps() == 14; });
        // Builds the exact sequence expected: 0 to 14 for a first download, 5 to 14 when five
        // files are already on the device.
        std::vector<int> everyStep;
        for (int step = onDevice; step <= 14; ++step) everyStep.push_back(step);
        EXPECT_EQ(shown, everyStep);
    }

    // Ready, then the device finds the table and a tap in its middle places the book.
    void OpenInAR() {
        Tap("LoadDeeplink/Ready");
        ASSERT_TRUE(RunUntil([] { return Control<UIView>("ARView")->IsViewActive(); }));
        auto* arView = Control<ARView>("ARView");
        // The AR view can be active before a plane has been found, and a tap has nothing to hit
        // until the plane controller is ready for raycasts.
        ASSERT_TRUE(RunUntil([] {
            auto* planes =
                engine::SceneManager::ActiveScene().FindObjectOfType<TrackedPlaneController>();
            return planes && planes->ReadForRaycast();
        }));
        EXPECT_EQ(arView->Stage(), ARView::UIStage::Tap);
        auto* session = engine::SceneManager::ActiveScene().FindObjectOfType<ar::ARSession>();
        // The table's centre is projected with the device pose of the current frame. No frames run
        // between this and the tap, so the point still lies on the table when it is used. A point
        // that cannot be projected has no value and stops the helper.
        const auto table = ar::SimulatedDevice::ScreenProjection().WorldToScreenPoint(
            session->CurrentFrame().devicePose, ar::SimulatedRoom::Default().TableCentre());
        ASSERT_TRUE(table.has_value());
        engine::InputSimulator::Tap(*table);
        Frames(kSettleFrames);
        // The change from Tap to Idle shows that the tap was taken as placing the book.
        EXPECT_EQ(arView->Stage(), ARView::UIStage::Idle);
    }

    // The custom book took the default one's place and holds this album's pages.
    void ExpectCustomBookFilled() {
        auto* books = engine::SceneManager::ActiveScene().FindObjectOfType<BookManager>();
        ASSERT_NE(books, nullptr);
        // Found by name under the book manager; a null here means the custom book was not put in.
        engine::Object* book = books->GetObject()->FindChild("CustomBookMain");
        ASSERT_NE(book, nullptr) << "the default book is shown";
        engine::Object* model = book->FindChild("Model");
        const fs::path folder = AlbumData::AlbumDirectoryOf(albumId);
        // The lambda looks the picture up again on each call, so the wait below sees a texture
        // that is set later.
        const auto pictureWidth = [&](int n) {
            auto* page = model->FindChild("Page" + std::to_string(n));
            return page->FindChild("Picture")->GetComponent<engine::RawImage>()->Texture().Width();
        };
        // Waits for page 12 only; the loop then requires the right content on all twelve, so a
        // page that is still empty fails there.
        ASSERT_TRUE(RunUntil([&] { return pictureWidth(12) > 0; }));
        for (int n = 1; n <= 12; ++n) {
            auto* page = model->FindChild("Page" + std::to_string(n))->GetComponent<PageItem>();
            if (n == kVideoPage) {
                // The video page is known by its address instead of a width: it must play the file
                // in the album's folder on the device, not the one on the service.
                EXPECT_EQ(page->Player()->Url(), (folder / "5.mp4").string());
            } else {
                EXPECT_EQ(pictureWidth(n), PhotoWidth(n)) << "page " << n;
            }
        }
    }

    void Tap(const std::string& path) {
        ASSERT_NE(FindControl(path), nullptr) << path;
        scenes::TapControl(path);
        Frames(kSettleFrames);
    }
    void Frames(int count) { testing_support::RunSettledFrames(scene, count); }
    void Shot(const std::string& name) { testing_support::ShootScreen(scene, "shared-book", name); }
    // Directory iteration has no defined order, so the names are sorted as text, which puts
    // "10.jpg" before "2.jpg". The list to compare with must be sorted the same way.
    Names FilesOnDevice() const {
        Names names;
        for (const auto& entry : fs::directory_iterator(AlbumData::AlbumDirectoryOf(albumId)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The service's port is known by now because the base class is built first. It stays the same
    // across a restart, so one proxy serves the whole test.
    testing_support::StorageProxy proxy{servicePort};
    testing_support::TempDir creatorFiles;
    testing_support::TempDir gallery;
    std::string albumId;
};

TEST_F(OpeningASharedBookTest, DownloadsWithProgressFileByFileAndOpensOnTheTable) {
    StartViewer();
    Download();
    // The comparison includes the order, and a file fetched twice would make the list too long.
    EXPECT_EQ(proxy.TakeDownloads(), AlbumFiles());
    Names expected = AlbumFiles();
    // The bundle does not end up in the album's folder, while the kept record does. The last name
    // is therefore replaced, which leaves 14 files, and the list is sorted again to match
    // FilesOnDevice.
    expected.back() = ViewLoadDeeplink::kKeptRecordName;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesOnDevice(), expected);
    EXPECT_FALSE(Shown("LoadDeeplink/Offline"));
    Shot("1-downloaded");

    OpenInAR();
    EXPECT_TRUE(Control<ARView>("ARView")->IsWorking());
    ExpectCustomBookFilled();
    Shot("2-placed");
}

TEST_F(OpeningASharedBookTest, AServerGoneMidwayCanBeLeftAndOnlyTheMissingFilesComeLater) {
    StartViewer();
    // Has to be set before the link opens. The service stops after the fifth file, 4.jpg, so 5.mp4
    // is the first one that cannot be fetched.
    proxy.StopAfter(5, [this] { service.Stop(); });
    OpenLink();
    const auto shown = WatchProgressUntil([] { return Shown("LoadDeeplink/TryAgain"); });
    // Five finished files move the bar from 0 to 5, which is six values; the failed attempts add
    // none.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(proxy.TakeDownloads(), (Names{"0.jpg", "1.jpg", "2.jpg", "3.jpg", "4.jpg"}));
    EXPECT_TRUE(Shown("LoadDeeplink/Failed"));
    EXPECT_TRUE(Shown("LoadDeeplink/Back"));
    EXPECT_FALSE(Shown("LoadDeeplink/Ready"));
    // The failure is final only after the third attempt. The failed attempts do not appear in the
    // proxy's list above.
    EXPECT_TRUE(scene.Log().Contains("Download of 5.mp4 failed (attempt 3 of 3)"));
    // Nothing may be left under the final name, or the second download could take it for a
    // finished file.
    EXPECT_FALSE(fs::exists(AlbumData::AlbumDirectoryOf(albumId) / "5.mp4"));
    Shot("3-download-failed");

    Tap("LoadDeeplink/Back");
    EXPECT_FALSE(Control<UIView>("LoadDeeplink")->IsViewActive());
    EXPECT_TRUE(Control<UIView>("Menu")->IsViewActive());

    // Later, the service back on its data and port: the link again fetches the rest.
    StartAgain();
    // The first five files are still on the device, so the bar must start at 5 and not at 0.
    Download(5);
    // The missing files happen to start at the video page, so its number serves as the first one
    // to fetch.
    EXPECT_EQ(proxy.TakeDownloads(), AlbumFiles(kVideoPage));
    EXPECT_FALSE(Shown("LoadDeeplink/Failed"));
}

TEST_F(OpeningASharedBookTest, ABookDownloadedBeforeOpensOfflineFromWhatTheDeviceKept) {
    StartViewer();
    Download();
    OpenInAR();
    Tap("ARView/Close");
    ASSERT_FALSE(Control<UIView>("ARView")->IsViewActive());
    // Drops the downloads of the online part, so the check at the end covers only what happens
    // after the service stops.
    proxy.TakeDownloads();

    service.Stop();
    OpenLink();
    // Waiting for either message ends the wait at once on the wrong outcome too; the two checks
    // that follow tell which one it was.
    ASSERT_TRUE(RunUntil(
        [] { return Shown("LoadDeeplink/Offline") || Shown("LoadDeeplink/NotAvailable"); }));
    EXPECT_TRUE(Shown("LoadDeeplink/Offline"));
    EXPECT_FALSE(Shown("LoadDeeplink/NotAvailable"));
    ASSERT_TRUE(RunUntil([] { return Shown("LoadDeeplink/Ready"); }));
    // Waited for apart from the ready button, since the button can show before the custom book is
    // in.
    EXPECT_TRUE(RunUntil([] { return ProgressSteps() == 14; }))
        << "the custom book comes from the device's cache";
    Shot("4-offline");
    OpenInAR();
    ExpectCustomBookFilled();
    // Opening the link, showing the pages and placing the book must all have worked without one
    // fetch through the proxy.
    EXPECT_TRUE(proxy.TakeDownloads().empty());
}

TEST_F(OpeningASharedBookTest, ARecordingOfTheBookIsPreviewedAndSharedAsAnMP4) {
    StartViewer();
    Download();
    OpenInAR();
    Tap("ARView/Record");
    auto* recording = RecordingController::Instance();
    ASSERT_TRUE(recording->IsRecording());
    // The camera input is there only while recording, so it is checked before use. A full second
    // gives the length check at the end something to measure.
    ASSERT_TRUE(RunUntil(
        [&] { return recording->cameraInput && recording->cameraInput->secondRecorded >= 1.0f; }));
    Shot("5-recording");
    // Taps directly instead of through Tap, whose sixty frames could run past the stop before the
    // recorded length is read.
    scenes::TapControl("ARView/Record");
    float recorded = 0.0f;  // up to the stop, which comes after the button's punch
    ASSERT_TRUE(RunUntil([&] {
        // The last value read before the input goes away is kept, so `recorded` ends as the length
        // at the stop.
        if (recording->cameraInput) recorded = recording->cameraInput->secondRecorded;
        return !recording->IsRecording();
    }));
    ASSERT_TRUE(RunUntil([] { return Control<UIView>("SaveShare")->IsViewActive(); }));
    auto* preview = Control<ViewSaveShare>("SaveShare");
    // A negative result means the player did not start within the 600 allowed, so 0 or more
    // passes.
    ASSERT_GE(testing_support::RunDecodedUntil(
                  scene, [&] { return preview->player()->IsPlaying(); }, 600),
              0);
    EXPECT_EQ(Control<engine::RawImage>("SaveShare/Video")->Texture().Width(), 1000)
        << "the preview shows the recording's pictures";
    Shot("6-preview");

    Tap("SaveShare/SaveShare");
    const auto& shared = device::ShareSheet::SharedFileSets();
    ASSERT_EQ(shared.size(), 1u);
    ASSERT_EQ(shared[0].request.files.size(), 1u);
    // The errors are printed on failure because a copy that could not be saved leaves this list
    // short.
    ASSERT_EQ(shared[0].savedTo.size(), 1u) << ::testing::PrintToString(shared[0].errors);
    const fs::path video = shared[0].request.files[0];
    // The shared file is the recording in the app's own data folder, while the saved one is a
    // separate copy in the gallery's folder.
    EXPECT_EQ(video.parent_path(), appData.Path() / "recordings");
    EXPECT_EQ(shared[0].savedTo[0].parent_path(), gallery.Path() / "Quillora");

    // Compares the contents in full, so a copy that was cut short does not pass.
    EXPECT_EQ(testing_support::ReadFileText(shared[0].savedTo[0]),
              testing_support::ReadFileText(video));
    const auto probe = testing_support::ProbeMedia(video);
    ASSERT_TRUE(probe.is_object());
    const auto videos = testing_support::StreamsOf(probe, "video");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos[0]["codec_name"], "h264");
    EXPECT_EQ(videos[0]["width"], 1000);
    EXPECT_EQ(testing_support::StreamsOf(probe, "audio").size(), 1u);
    // The file's length must be within a tenth of a second of what the recorder counted: for 1.5
    // recorded, 1.4 to 1.6 passes.
    EXPECT_NEAR(testing_support::ProbeNumber(probe["format"]["duration"]), recorded, 0.1);
}

}  // namespace
}  // namespace quillora
