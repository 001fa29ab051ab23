#include "apps/quillora/viewer_walkthrough.h"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>

#include "platform/backend/dynamic_links.h"
#include "platform/engine/application.h"
#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/albums/album_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/library/album_download_screen.h"
#include "quillora/library/view_load_deeplink.h"
#include "scenes/download_panels.h"
#include "scenes/scene_lookup.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The steps the bar shows, read from its drawn width: 0 to 14.
int ProgressSteps() {
    auto* fill = scenes::Control<engine::RectTransform>("LoadDeeplink/Progress/Fill");
    if (!fill) return -1;
    return static_cast<int>(
        std::lround(fill->Width() / scenes::kProgressWidth * AlbumDownloadScreen::kSteps));
}

void ReceiveLink(StepRunner& steps, PanelJournal& journal, const std::string& link) {
    steps.Say("the short link it was sent: " + link);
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

void Download(StepRunner& steps, PanelShots& shots, const std::string& link) {
    auto* screen = engine::SceneManager::ActiveScene().FindObjectOfType<ViewLoadDeeplink>(true);
    steps.Check(screen && !screen->DeeplinkAlbumId().empty(), "the download screen opens no album");
    const std::string albumId = screen->DeeplinkAlbumId();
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
    // A book made in the app has no custom book: the last step never comes.
    steps.Check(
        shown == AlbumDownloadScreen::kSteps - 1,
        fmt::format("the bar ends at {}/{}, not 13/14", shown, AlbumDownloadScreen::kSteps));
    auto* albums = AlbumManager::Instance();
    const auto album = albums ? albums->AlbumTemp() : nullptr;
    steps.Check(album && album->Id() == albumId && album->deeplink == link,
                "the book downloaded is not the one " + link + " names");
    steps.Say(fmt::format("the link opened {}: \"{}\"", albumId, album->CoverTitle()));
    const fs::path folder = engine::Application::PersistentDataPath() / "albums" / albumId;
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

}  // namespace

void WalkThroughViewer(StepRunner& steps, PanelJournal& journal, PanelShots& shots,
                       const std::string& link) {
    steps.Step("A shared link received: the short link opens the app",
               [&] { ReceiveLink(steps, journal, link); });
    steps.Step("The download screen: the book's files with progress",
               [&] { Download(steps, shots, link); });
}

}  // namespace quillora
