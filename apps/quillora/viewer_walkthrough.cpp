#include "apps/quillora/viewer_walkthrough.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "platform/backend/dynamic_links.h"
#include "platform/engine/application.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/app/master_view.h"
#include "quillora/library/album_download_screen.h"
#include "quillora/library/view_load_deeplink.h"
#include "scenes/download_panels.h"
#include "scenes/scene_lookup.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDemoAlbumId = "demo_album2";

// The steps the bar shows, read from its drawn width: 0 to 14.
int ProgressSteps() {
    auto* fill = scenes::Control<engine::RectTransform>("LoadDeeplink/Progress/Fill");
    if (!fill) return -1;
    return static_cast<int>(
        std::lround(fill->Width() / scenes::kProgressWidth * AlbumDownloadScreen::kSteps));
}

void ReceiveLink(StepRunner& steps, PanelJournal& journal, const std::string& link) {
    steps.Say("the short link it was sent: " + link);
    // This device unpacked the demo album at its first start; a viewer's phone
    // that gets the link holds none of it, so the files go and come from the
    // backend.
    std::error_code error;
    fs::remove_all(engine::Application::PersistentDataPath() / "albums" / kDemoAlbumId, error);
    steps.Say("the album's files on this device removed, as on a phone that never had them");

    auto links = backend::DynamicLinks::DefaultInstance();
    steps.Check(links != nullptr, "no link service");
    engine::WeakRef<MasterView> before(
        engine::SceneManager::ActiveScene().FindObjectOfType<MasterView>());
    steps.Say("a tap on the link: the platform hands it to the app");
    links->SimulateReceived(link);
    steps.WaitFor("the app starts again with the link", [&] { return !before.Lock(); });
    journal.Watch();
    steps.ExpectShown({"Menu", "LoadDeeplink"});
}

void Download(StepRunner& steps, PanelShots& shots) {
    auto* screen = engine::SceneManager::ActiveScene().FindObjectOfType<ViewLoadDeeplink>(true);
    steps.Check(screen && screen->DeeplinkAlbumId() == kDemoAlbumId,
                "the download screen is not opening " + std::string(kDemoAlbumId));
    auto* ready = scenes::FindControl("LoadDeeplink/Ready");
    int shown = ProgressSteps();
    steps.Say(fmt::format("progress {}/{}", shown, AlbumDownloadScreen::kSteps));
    steps.WaitFor("the book ready to open", [&] {
        const int now = ProgressSteps();
        if (now != shown) {
            shown = now;
            steps.Say(fmt::format("progress {}/{}", shown, AlbumDownloadScreen::kSteps));
            if (shown == AlbumDownloadScreen::kSteps / 2) shots.Take("LoadDeeplink/Progress");
        }
        return ready->ActiveInHierarchy();
    });
    // No custom book in the demo album: the last step never comes.
    steps.Check(
        shown == AlbumDownloadScreen::kSteps - 1,
        fmt::format("the bar ends at {}/{}, not 13/14", shown, AlbumDownloadScreen::kSteps));
    const fs::path folder = engine::Application::PersistentDataPath() / "albums" / kDemoAlbumId;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto extension = entry.path().extension();
        if (extension == ".jpg" || extension == ".mp4") ++files;
    }
    steps.Say(fmt::format(
        "albums/{} holds {} files; the record kept beside them: {}", kDemoAlbumId, files,
        fs::is_regular_file(folder / ViewLoadDeeplink::kKeptRecordName) ? "yes" : "no"));
    steps.Check(files == 13, fmt::format("{} files downloaded, not 13", files));
    shots.Take("LoadDeeplink/Ready");
}

}  // namespace

void WalkThroughViewer(StepRunner& steps, PanelJournal& journal, PanelShots& shots,
                       const std::string& link) {
    steps.Step("A shared link received: the short link opens the app",
               [&] { ReceiveLink(steps, journal, link); });
    steps.Step("The download screen: the album's files with progress",
               [&] { Download(steps, shots); });
}

}  // namespace quillora
