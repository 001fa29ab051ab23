#include "scenes/download_panels.h"

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/ui/loading_icon_image.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr engine::Color kTrack{0.88f, 0.9f, 0.93f, 1.0f};

// The track, and the fill whose right edge the screen moves.
LoadingIconImage* MakeProgressBar(engine::Object* panel) {
    auto* track = Placed(panel, "Progress", {760.0f, kProgressWidth, 36.0f});
    track->AddComponent<engine::Image>()->SetColor(kTrack);
    auto* fill = Stretched(track, "Fill");
    auto* image = fill->AddComponent<engine::Image>();
    image->SetColor(kBrandBlue);
    image->SetRaycastTarget(false);
    auto* bar = fill->AddComponent<LoadingIconImage>();
    bar->SetMaxRight(static_cast<int>(kProgressWidth));
    bar->SetValue(0.0f);
    return bar;
}

}  // namespace

ViewLoadDeeplink* BuildLoadDeeplink(engine::Object* root, MasterView* startup) {
    auto* view = MakePanel(root, "LoadDeeplink", {engine::Color::White(), true});
    auto* panel = view->GetObject();
    auto* screen = panel->AddComponent<ViewLoadDeeplink>();
    MakeLabel(panel, "Title", "A book for you", {180.0f, kContentWidth, 140.0f});
    MakeLabel(panel, "Subtitle", "Getting its pages ready", {600.0f, kContentWidth, 80.0f}, kQuiet);
    screen->SetLoadingImage(MakeProgressBar(panel));
    auto* offline = MakeLabel(panel, "Offline", "Offline: showing the copy on this device",
                              {840.0f, kContentWidth, 70.0f}, kQuiet);
    auto* notAvailable = MakeLabel(panel, "NotAvailable", "This book is not available",
                                   {940.0f, kContentWidth, 80.0f}, kDanger);
    auto* failed = MakeLabel(panel, "Failed", "Some pages could not be downloaded",
                             {1040.0f, kContentWidth, 70.0f}, kDanger);
    auto* ready = MakeButton(panel, "Ready", "Open the book", {1200.0f, kContentWidth, 140.0f},
                             Calls(screen, &ViewLoadDeeplink::OnButtonready));
    auto* tryAgain =
        MakeButton(panel, "TryAgain", "Try again", {1200.0f, kContentWidth, 140.0f},
                   Calls<AlbumDownloadScreen>(screen, &AlbumDownloadScreen::OnButtonTryAgain));
    auto* back = MakeButton(panel, "Back", "Back", {1380.0f, kContentWidth, 140.0f},
                            Calls(screen, &ViewLoadDeeplink::OnButtonNotAvailable), kQuiet);
    screen->SetStateObjects(ready->GetObject(), back->GetObject(), notAvailable->GetObject(),
                            offline->GetObject());
    screen->SetDownloadFailed(failed->GetObject(), tryAgain->GetObject());
    for (engine::Object* hidden :
         {ready->GetObject(), back->GetObject(), notAvailable->GetObject(), offline->GetObject(),
          failed->GetObject(), tryAgain->GetObject()}) {
        hidden->SetActive(false);
    }

    // The book opens only once its files are in; each showing starts over.
    view->OnShow().AddListener([screen = engine::WeakRef(screen), ready = engine::WeakRef(ready)] {
        if (auto* button = ready.Lock()) button->GetObject()->SetActive(false);
        if (auto* live = screen.Lock()) live->OnViewShowed();
    });
    screen->albumReady.AddListener([ready = engine::WeakRef(ready)] {
        if (auto* button = ready.Lock()) button->GetObject()->SetActive(true);
    });
    // The tutorial's demo book goes the same way: its files are already
    // unpacked, so only its record is read.
    for (auto* launch : {&startup->DeeplinkLaunch, &startup->DemoLaunch}) {
        launch->AddListener([screen = engine::WeakRef(screen)](const std::string& albumId) {
            if (auto* live = screen.Lock()) live->OnDeeplinkLaunch(albumId);
        });
    }
    return screen;
}

ViewUploadView* BuildOpenBook(engine::Object* root) {
    auto* view = MakePanel(root, "OpenBook", {engine::Color::White(), true});
    auto* panel = view->GetObject();
    auto* screen = panel->AddComponent<ViewUploadView>();
    MakeLabel(panel, "Title", "Your book", {180.0f, kContentWidth, 140.0f});
    MakeLabel(panel, "Subtitle", "Getting its pages ready", {600.0f, kContentWidth, 80.0f}, kQuiet);
    screen->SetLoadingImage(MakeProgressBar(panel));
    auto* failed = MakeLabel(panel, "Failed", "Some pages could not be downloaded",
                             {1040.0f, kContentWidth, 70.0f}, kDanger);
    auto* tryAgain =
        MakeButton(panel, "TryAgain", "Try again", {1200.0f, kContentWidth, 140.0f},
                   Calls<AlbumDownloadScreen>(screen, &AlbumDownloadScreen::OnButtonTryAgain));
    MakeButton(
        panel, "Back", "Back", {1380.0f, kContentWidth, 140.0f},
        [view = engine::WeakRef(view)] {
            if (auto* live = view.Lock()) live->HideView();
        },
        kQuiet);
    screen->SetDownloadFailed(failed->GetObject(), tryAgain->GetObject());
    failed->GetObject()->SetActive(false);
    tryAgain->GetObject()->SetActive(false);
    view->OnShow().AddListener(Calls(screen, &ViewUploadView::OnViewShowed));
    return screen;
}

}  // namespace quillora::scenes
