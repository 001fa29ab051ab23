/*
 * Follows a person who receives a shared book: the link restarts the app, the book downloads, an
 * account is made, the book is placed in AR and leafed to a video page, and the view is recorded,
 * previewed and shared. WalkThroughViewer runs these as StepRunner steps that continue from one
 * another's panels, and it must start signed out, as the first step expects the account panel. The
 * book in AlbumManager's AlbumTemp and the objects under "Books" are what the steps read between
 * taps. The link has to name a book with 13 media files and at least one video page. Waits and
 * recording lengths are counted in frame time.
 */
#include "apps/quillora/viewer_walkthrough.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "apps/quillora/ar_walkthrough.h"
#include "apps/quillora/frame_time_clock.h"
#include "apps/quillora/media_summary.h"
#include "platform/backend/dynamic_links.h"
#include "platform/device/share_sheet.h"
#include "platform/engine/animation/animator.h"
#include "platform/engine/application.h"
#include "platform/engine/input/input_simulator.h"
#include "platform/engine/render/camera.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/time.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/recorder/mp4_recorder.h"
#include "quillora/albums/album_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/ar/ar_view.h"
#include "quillora/ar/page_item.h"
#include "quillora/library/album_download_screen.h"
#include "quillora/library/view_load_deeplink.h"
#include "quillora/recording/recording_controller.h"
#include "quillora/recording/view_save_share.h"
#include "scenes/download_panels.h"
#include "scenes/scene_lookup.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// PlayVideoPage checks that the video is still playing after this long, so the page's video has to
// last beyond it.
constexpr float kVideoSeconds = 2.0f;
// The recording is inspected and photographed at half this time, 2.5 s, and the stop button is
// tapped once the full time is reached.
constexpr float kRecordingSeconds = 5.0f;

// The steps the bar shows, read from its drawn width: 0 to 14.
int ProgressSteps() {
    // The share of the full width is scaled to steps and rounded, since the width is a float: a
    // bar filled to half its width gives 0.5 * 14 = 7. A missing bar gives -1, which no drawn step
    // can be mistaken for.
    auto* fill = scenes::Control<engine::RectTransform>("LoadDeeplink/Progress/Fill");
    if (!fill) return -1;
    return static_cast<int>(
        std::lround(fill->Width() / scenes::kProgressWidth * AlbumDownloadScreen::kSteps));
}

void ReceiveLink(StepRunner& steps, PanelJournal& journal, const std::string& link) {
    steps.Say("the short link it was sent: " + link);
    auto links = backend::DynamicLinks::DefaultInstance();
    steps.Check(links != nullptr, "no link service");
    // A weak reference to the start-up object of the scene that is about to go. When it can no
    // longer be locked, the old scene's object has been destroyed, which is how the wait below
    // knows that the app really started again.
    engine::WeakRef<MasterView> before(
        engine::SceneManager::ActiveScene().FindObjectOfType<MasterView>());
    steps.Say("a tap on the link: the platform hands it to the app");
    links->SimulateReceived(link);
    steps.WaitFor("the app starts again with the link", [&] { return !before.Lock(); });
    // The journal has to watch the new scene's panels before ExpectShown asks about them.
    journal.Watch();
    // Signed out: the account panel the start-up shows waits under the book's.
    steps.ExpectShown({"Menu", "CreateAccount", "LoadDeeplink"});
}

// Follows the progress bar to the end, then compares the downloaded book with the link and counts
// its files. The album id is read from the screen at the start, so the later checks know which
// book and folder to expect.
void Download(StepRunner& steps, PanelShots& shots, const std::string& link) {
    auto* screen = engine::SceneManager::ActiveScene().FindObjectOfType<ViewLoadDeeplink>(true);
    steps.Check(screen && !screen->DeeplinkAlbumId().empty(), "the download screen opens no album");
    const std::string albumId = screen->DeeplinkAlbumId();
    auto* ready = scenes::FindControl("LoadDeeplink/Ready");
    int shown = ProgressSteps();
    steps.Say(fmt::format("progress {}/{}", shown, AlbumDownloadScreen::kSteps));
    // The condition reports progress as a side effect, with one line whenever the value differs
    // from the last call. Steps passed within a single frame are merged: going from 3 to 5 prints
    // 5 alone. The bar is read before the button is tested, so `shown` is up to date on the frame
    // the wait ends.
    steps.WaitFor("the book ready to open", [&] {
        const int now = ProgressSteps();
        if (now != shown) {
            shown = now;
            steps.Say(fmt::format("progress {}/{}", shown, AlbumDownloadScreen::kSteps));
            // Half of 14 is 7, so the picture of the bar is taken when step 7 is seen.
            if (shown == AlbumDownloadScreen::kSteps / 2) shots.Take("LoadDeeplink/Progress");
        }
        return ready->ActiveInHierarchy();
    });
    // A book made in the app has no custom book: the last step never comes.
    steps.Check(
        shown == AlbumDownloadScreen::kSteps - 1,
        fmt::format("the bar ends at {}/{}, not 13/14", shown, AlbumDownloadScreen::kSteps));
    auto* albums = AlbumManager::Instance();
    const auto album = albums ? albums->AlbumTemp() : nullptr;
    // The id must match what the screen announced and the record must carry the very link that was
    // received. The check also covers a missing album, so the lines below can use it.
    steps.Check(album && album->Id() == albumId && album->deeplink == link,
                "the book downloaded is not the one " + link + " names");
    steps.Say(fmt::format("the link opened {}: \"{}\"", albumId, album->CoverTitle()));
    const fs::path folder = engine::Application::PersistentDataPath() / "albums" / albumId;
    // Counts pictures and videos alone, so that anything else lying in the folder does not change
    // the number. The 13 expected are the cover and twelve pages.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (extension == ".jpg" || extension == ".mp4") ++files;
    }
    steps.Say(fmt::format(
        "albums/{} holds {} files; the record kept beside them: {}", albumId, files,
        fs::is_regular_file(folder / ViewLoadDeeplink::kKeptRecordName) ? "yes" : "no"));
    steps.Check(files == 13, fmt::format("{} files downloaded, not 13", files));
    shots.Take("LoadDeeplink/Ready");
}

// Waits `seconds` of frame time, as a user looks at what is there.
void Watch(StepRunner& steps, float seconds, const std::string& what) {
    // The small tolerance keeps float rounding from costing an extra frame: from 10 s, a
    // two-second watch ends at 11.9999 s. The limit passed to WaitFor is a second longer than the
    // watch itself, as an equal one could run out first.
    const float until = engine::Time::CurrentTime() + seconds;
    steps.WaitFor(
        what, [&] { return engine::Time::CurrentTime() >= until - 1e-4f; }, seconds + 1.0f);
}

// Looks below Books/DefaultBook, so "Model/Page3" means Books/DefaultBook/Model/Page3. A missing
// part ends the step, which lets callers use the result without a null test.
engine::Object* BookPart(StepRunner& steps, const std::string& path) {
    engine::Object* books = engine::SceneManager::ActiveScene().Find("Books");
    engine::Object* part = books ? books->FindChild("DefaultBook/" + path) : nullptr;
    steps.Check(part != nullptr, "the book has no " + path);
    return part;
}

// Signed out, the book asks for an account first.
void SignUpForTheBook(StepRunner& steps, const DemoUser& user) {
    steps.Tap("LoadDeeplink/Ready");
    steps.ExpectShown({"Menu", "CreateAccount"});
    // Returns once signed in, without looking at the panels; the next step begins by expecting the
    // AR screen.
    FillInSignUp(steps, user);
}

// Once the account is made, the book opens without another tap.
void OpenTheBook(StepRunner& steps, PanelShots& shots) {
    steps.ExpectShown({"Menu", "ARView"});
    FindTableAndPlaceBook(steps, &shots);
}

// The first video page of the book being viewed, or 0.
int FirstVideoPage() {
    // Pages count from 1, so 0 is free to mean that there is no video page. It is also the answer
    // when there is no album manager or no album, as the loop condition tests the album before its
    // first round.
    auto* albums = AlbumManager::Instance();
    const auto album = albums ? albums->AlbumTemp() : nullptr;
    for (int page = 1; album && page <= 12; ++page) {
        const auto read = album->GetPage(page);
        if (read && read->type == AlbumData::PageType::Video) return page;
    }
    return 0;
}

// Swipes along the strip, right to left: the cover opens, then pages turn
// until the first video page lies open on the right.
int TurnToVideoPage(StepRunner& steps, PanelShots& shots) {
    // Reaching page N takes N swipes, because the first one opens the cover. For a video on page 3
    // the animator goes Forward0, Page1, Forward1, Page2, Forward2, Page3.
    const int videoPage = FirstVideoPage();
    steps.Check(videoPage > 0, "the book has no video page");
    auto* animator = BookPart(steps, "Model")->GetComponent<engine::Animator>();
    steps.Check(animator != nullptr, "the book's model has no animation controller");
    const glm::vec2 strip = scenes::TapPoint("ARView/Swipe");
    // A fifth of the screen's width to either side of the strip's tap point: on a screen 1000
    // pixels wide the finger travels 400 pixels, from 200 right of it to 200 left, at an unchanged
    // height.
    const float reach = static_cast<float>(engine::Screen::Width()) * 0.2f;
    for (int swipe = 1; swipe <= videoPage; ++swipe) {
        steps.Say(fmt::format("swipe left along ARView/Swipe ({}/{})", swipe, videoPage));
        engine::InputSimulator::Drag(strip + glm::vec2(reach, 0.0f), strip - glm::vec2(reach, 0.0f),
                                     8);
        const std::string turning = fmt::format("Forward{}", swipe - 1);
        // Waits for the turn to begin and later for the page to rest before swiping again, so that
        // each swipe is matched with one turn. The state names are built from the swipe's number
        // and must equal those of the model's animation controller.
        steps.WaitFor("the page turning", [&] { return animator->CurrentState() == turning; });
        if (swipe == videoPage) {
            // The last turn alone is photographed, with the page half way over; a normalized time
            // of 0.5 is the middle of the animation whatever its length.
            steps.WaitFor("half way", [&] { return animator->NormalizedTime() >= 0.5f; });
            shots.Take("ARView/Turning");
        }
        const std::string resting = fmt::format("Page{}", swipe);
        steps.WaitFor("the page turned", [&] { return animator->CurrentState() == resting; });
    }
    steps.Say(fmt::format("the book lies open at page {}, a video page", videoPage));
    return videoPage;
}

// The play button lies on the page in the scene: the tap goes where the
// camera shows it.
void PlayVideoPage(StepRunner& steps, PanelShots& shots, int videoPage) {
    // Proves two things about one tap: that it starts the video, and that the AR view does not
    // also take it as a gesture on the book.
    engine::Object* page = BookPart(steps, fmt::format("Model/Page{}", videoPage));
    auto* item = page->GetComponent<PageItem>();
    engine::Object* button = page->FindChild("Play");
    steps.Check(item && item->PageType() == AlbumData::PageType::Video && button,
                fmt::format("page {} is not a video page with a play button", videoPage));
    // The button has to be visible and the player prepared but not yet playing. Otherwise the wait
    // for playing after the tap could be met by a video that had started by itself.
    steps.WaitFor("its opening picture under the play button", [&] {
        return button->ActiveSelf() && item->Player()->IsPrepared() && !item->Player()->IsPlaying();
    });
    shots.Take("ARView/VideoPage");
    engine::Camera* camera = engine::Camera::Main();
    steps.Check(camera != nullptr, "no camera shows the book");
    const glm::vec3 at = camera->WorldToScreenPoint(button->GetTransform()->Position());
    const auto* view = engine::SceneManager::ActiveScene().FindObjectOfType<ARView>();
    // Kept from before the tap and compared exactly afterwards. No tolerance is needed, as a book
    // that nothing moved keeps the same coordinates.
    const glm::vec3 bookBefore = BookPart(steps, "Model")->GetTransform()->Position();
    steps.Say(
        fmt::format("tap the play button of page {} at ({:.0f}, {:.0f})", videoPage, at.x, at.y));
    engine::InputSimulator::Tap(glm::vec2(at));
    steps.WaitFor("the video playing", [&] { return item->Player()->IsPlaying(); });
    Watch(steps, kVideoSeconds, "the video plays on");
    // Watch looks at the clock alone, so a video that stopped in the meantime is noticed here.
    steps.Check(item->Player()->IsPlaying(), "the video stopped early");
    steps.Check(view->Stage() == ARView::UIStage::Idle &&
                    BookPart(steps, "Model")->GetTransform()->Position() == bookBefore,
                "the tap on the play button moved the book");
    steps.Say(fmt::format("page {} plays its video: {:.1f} s of {:.1f} s, frame {}", videoPage,
                          item->Player()->PlaybackTime(), item->Player()->Length(),
                          item->Player()->Frame()));
    shots.Take("ARView/Video");
}

// The demo runs on frame time, and on a slow machine faster or slower than
// the wall: the recording keeps every frame and is stamped with frame time.
void RecordOnFrameTime(RecordingController* controller) {
    // The factories have to be in place before the record button is tapped, which is why Record
    // calls this first. They capture nothing local and stay on the controller after this function
    // returns. Size, rates and the completion callback are passed on from the request; the
    // full-queue option and the clock are what differ here.
    controller->recorderFactory = [](RecordingController::RecorderRequest r) {
        recorder::MP4RecorderOptions options;
        options.waitWhenFull = true;
        return std::make_shared<recorder::MP4Recorder>(r.width, r.height, r.frameRate, r.sampleRate,
                                                       r.channelCount, std::move(r.completion),
                                                       r.bitrate, r.keyframeInterval, options);
    };
    controller->clockFactory = [] { return std::make_shared<FrameTimeClock>(); };
}

void Record(StepRunner& steps, PanelShots& shots) {
    auto* controller = RecordingController::Instance();
    if (!controller) {
        steps.Check(false, "the scene has no recording controller");
        return;
    }
    RecordOnFrameTime(controller);
    float seconds = 0.0f;
    // The second value of the signal is the recorded time in seconds. The handler keeps it in the
    // local above, and both waits below read it from there.
    auto progress = controller->progress.Connect([&](float, float s) { seconds = s; });
    steps.Tap("ARView/Record");
    steps.WaitFor("recording", [&] { return seconds >= kRecordingSeconds / 2; });
    auto* ring = scenes::Control<engine::Image>("ARView/Record");
    steps.Check(scenes::FindControl("ARView/Record/Stop")->ActiveInHierarchy(),
                "the record button does not show that it records");
    steps.Say(fmt::format("recording: {:.1f} s, the ring at {:.1f}%", seconds,
                          ring->FillAmount() * 100.0f));
    shots.Take("ARView/Recording");
    steps.WaitFor("five seconds recorded", [&] { return seconds >= kRecordingSeconds; });
    // The tap includes the button's punch before its click, so recording can go on for a moment
    // and the figure printed below may be a little over five seconds.
    steps.Tap("ARView/Record");
    steps.ExpectShown({"Menu", "ARView", "SaveShare"});
    steps.Say(fmt::format("recorded {:.1f} s; the preview opens", seconds));
}

// Waits for the player to start before watching it for a second, then reports the name of the file
// it plays without its folder.
void Preview(StepRunner& steps, PanelShots& shots) {
    auto* preview = engine::SceneManager::ActiveScene().FindObjectOfType<ViewSaveShare>();
    steps.Check(preview != nullptr, "the scene has no preview");
    steps.WaitFor("the recording playing", [&] { return preview->player()->IsPlaying(); });
    Watch(steps, 1.0f, "the recording plays on");
    steps.Say(fmt::format("the preview plays {}",
                          preview->player()->Url().empty()
                              ? "nothing"
                              : fs::path(preview->player()->Url()).filename().string()));
    shots.Take("SaveShare/Preview");
}

// The share sheet hands the video on; ffprobe says what a player reads in it.
void Share(StepRunner& steps) {
    // The sheet's list keeps earlier shares, so the number before the tap is what tells a new one
    // from an old one. The newest is at the back.
    const std::size_t before = device::ShareSheet::SharedFileSets().size();
    steps.Tap("SaveShare/SaveShare");
    steps.WaitFor("the share sheet",
                  [&] { return device::ShareSheet::SharedFileSets().size() > before; });
    const auto& shared = device::ShareSheet::SharedFileSets().back();
    steps.Check(shared.request.files.size() == 1, "the share sheet got no single video");
    const fs::path video = shared.request.files.front();
    steps.Say("shared: " + video.filename().string() +
              (shared.savedTo.empty() || shared.savedTo.front().empty()
                   ? ""
                   : ", saved to the gallery as " + shared.savedTo.front().filename().string()));
    std::string reason;
    const auto summary = SummariseMedia(video, reason);
    // SummariseMedia gives its explanation through `reason`, which becomes the failure message.
    // The summary is an optional, and the lines below read it without another test because an
    // empty one ends the step here.
    steps.Check(summary.has_value(), reason);
    steps.Say("ffprobe:");
    for (const auto& line : summary->streams) steps.Say("  " + line);
    steps.Check(summary->hasVideo, video.filename().string() + " has no video stream");
}

}  // namespace

void WalkThroughViewer(StepRunner& steps, PanelJournal& journal, PanelShots& shots,
                       const std::string& link, const DemoUser& user) {
    steps.Step("A shared link received: the short link opens the app",
               [&] { ReceiveLink(steps, journal, link); });
    steps.Step("The download screen: the book's files with progress",
               [&] { Download(steps, shots, link); });
    steps.Step("The account the book asks for", [&] { SignUpForTheBook(steps, user); });
    steps.Step("The AR screen: the table found, the book placed",
               [&] { OpenTheBook(steps, shots); });
    // Written by the swipe step and read by the next one, through references to this variable.
    // Should the swipes fail, it stays 0, but the step that would use it is then skipped.
    int videoPage = 0;
    steps.Step("Swipes: the book opened at its first video page",
               [&] { videoPage = TurnToVideoPage(steps, shots); });
    steps.Step("A tap on the video page's play button",
               [&] { PlayVideoPage(steps, shots, videoPage); });
    steps.Step("The record button: five seconds of the AR view", [&] { Record(steps, shots); });
    steps.Step("The preview plays the recording", [&] { Preview(steps, shots); });
    steps.Step("Share: the recording to the share sheet", [&] { Share(steps); });
}

}  // namespace quillora
