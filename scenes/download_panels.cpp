/*
 * Builds the two screens that download a book before it opens, one for received links and the demo
 * book, one for books from the library. Both share the title and cover, the progress bar and the
 * cover-all notice for unsupported books, which they hand to a common AlbumDownloadScreen base.
 * The builders create the controls, pass the screen those whose state it changes, hide what must
 * not show yet, and connect clicks and showing to the screen's methods. The screen objects do the
 * downloading; nothing is fetched here.
 */
#include "scenes/download_panels.h"

#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/ui/loading_icon_image.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr engine::Color kTrack{0.88f, 0.9f, 0.93f, 1.0f};

// The track, and the fill whose right edge the screen moves.
LoadingIconImage* MakeProgressBar(engine::Object* panel) {
    // The fill is stretched over the track, and its limit for the right edge is the track's own
    // width, 700 units. Change the width through kProgressWidth, so that the two stay equal.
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

// The book's title, its cover under it (hidden until the cover is in), and the subtitle.
void MakeBookFace(engine::Object* panel, AlbumDownloadScreen* screen, std::string title) {
    auto* label = MakeLabel(panel, "Title", std::move(title), {180.0f, kContentWidth, 140.0f});
    auto* cover =
        Placed(panel, "Cover", {340.0f, 240.0f, 240.0f})->AddComponent<engine::RawImage>();
    cover->SetRaycastTarget(false);
    cover->GetObject()->SetActive(false);
    // The screen keeps both pointers to fill in the book's title and cover later; the cover object
    // starts inactive, so no empty image shows before that.
    screen->SetBookFace(label, cover);
    MakeLabel(panel, "Subtitle", "Getting its pages ready", {600.0f, kContentWidth, 80.0f}, kQuiet);
}

// Over the whole screen: why the book does not open, and the way back.
void MakeNotSupported(engine::Object* panel, AlbumDownloadScreen* screen) {
    // Both builders call this after making their other controls, so the notice is the panel's last
    // child and lies over them. It is stretched over the whole panel and needs a Back button of
    // its own, because it covers the panel's.
    auto* cover = Stretched(panel, "NotSupported");
    cover->AddComponent<engine::Image>()->SetColor(engine::Color::White());
    MakeLabel(cover, "Text", "This book needs a newer version of the app",
              {700.0f, kContentWidth, 160.0f});
    MakeButton(cover, "Back", "Back", {1380.0f, kContentWidth, 140.0f},
               Calls(screen, &AlbumDownloadScreen::OnBackButton), kQuiet);
    screen->SetNotSupported(cover);
    cover->SetActive(false);
}

}  // namespace

ViewLoadDeeplink* BuildLoadDeeplink(engine::Object* root, MasterView* startup) {
    auto* view = MakePanel(root, "LoadDeeplink", {engine::Color::White(), true});
    auto* panel = view->GetObject();
    auto* screen = panel->AddComponent<ViewLoadDeeplink>();
    MakeBookFace(panel, screen, "A book for you");
    screen->SetLoadingImage(MakeProgressBar(panel));
    auto* offline = MakeLabel(panel, "Offline", "Offline: showing the copy on this device",
                              {840.0f, kContentWidth, 70.0f}, kQuiet);
    auto* notAvailable = MakeLabel(panel, "NotAvailable", "This book is not available",
                                   {940.0f, kContentWidth, 80.0f}, kDanger);
    auto* failed = MakeLabel(panel, "Failed", "Some pages could not be downloaded",
                             {1040.0f, kContentWidth, 70.0f}, kDanger);
    auto* ready = MakeButton(panel, "Ready", "Open the book", {1200.0f, kContentWidth, 140.0f},
                             Calls(screen, &ViewLoadDeeplink::OnButtonready));
    // Ready and TryAgain take the same place, 1200 down and 140 high, so they are not meant to
    // show together. The template argument is spelled out because the method belongs to the base
    // class while the pointer is of the derived type.
    auto* tryAgain =
        MakeButton(panel, "TryAgain", "Try again", {1200.0f, kContentWidth, 140.0f},
                   Calls<AlbumDownloadScreen>(screen, &AlbumDownloadScreen::OnButtonTryAgain));
    auto* back = MakeButton(panel, "Back", "Back", {1380.0f, kContentWidth, 140.0f},
                            Calls(screen, &ViewLoadDeeplink::OnButtonNotAvailable), kQuiet);
    screen->SetStateObjects(ready->GetObject(), back->GetObject(), notAvailable->GetObject(),
                            offline->GetObject());
    screen->SetDownloadFailed(failed->GetObject(), tryAgain->GetObject());
    // These six objects depend on how the download goes, so they start hidden; the screen received
    // them just above.
    for (engine::Object* hidden :
         {ready->GetObject(), back->GetObject(), notAvailable->GetObject(), offline->GetObject(),
          failed->GetObject(), tryAgain->GetObject()}) {
        hidden->SetActive(false);
    }
    MakeNotSupported(panel, screen);

    // The book opens only once its files are in; each showing starts over.
    view->OnShow().AddListener([screen = engine::WeakRef(screen), ready = engine::WeakRef(ready)] {
        // The button is hidden before the screen starts its work. In the other order, an
        // albumReady raised during OnViewShowed would show the button and this line would hide it
        // again.
        if (auto* button = ready.Lock()) button->GetObject()->SetActive(false);
        if (auto* live = screen.Lock()) live->OnViewShowed();
    });
    screen->albumReady.AddListener([ready = engine::WeakRef(ready)] {
        if (auto* button = ready.Lock()) button->GetObject()->SetActive(true);
    });
    // The tutorial's demo book goes the same way: its files are already
    // unpacked, so only its record is read.
    for (auto* launch : {&startup->DeeplinkLaunch, &startup->DemoLaunch}) {
        // Both launch events carry an album id and lead to the same method. The startup pointer is
        // used unchecked, so it must not be null.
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
    MakeBookFace(panel, screen, "Your book");
    screen->SetLoadingImage(MakeProgressBar(panel));
    auto* failed = MakeLabel(panel, "Failed", "Some pages could not be downloaded",
                             {1040.0f, kContentWidth, 70.0f}, kDanger);
    auto* tryAgain =
        MakeButton(panel, "TryAgain", "Try again", {1200.0f, kContentWidth, 140.0f},
                   Calls<AlbumDownloadScreen>(screen, &AlbumDownloadScreen::OnButtonTryAgain));
    // This Back just hides the panel, without going through the screen object as the other panel's
    // does.
    MakeButton(
        panel, "Back", "Back", {1380.0f, kContentWidth, 140.0f},
        [view = engine::WeakRef(view)] {
            if (auto* live = view.Lock()) live->HideView();
        },
        kQuiet);
    screen->SetDownloadFailed(failed->GetObject(), tryAgain->GetObject());
    failed->GetObject()->SetActive(false);
    tryAgain->GetObject()->SetActive(false);
    MakeNotSupported(panel, screen);
    // Each showing goes to the screen, so opening another book from the library needs no new
    // panel.
    view->OnShow().AddListener(Calls(screen, &ViewUploadView::OnViewShowed));
    return screen;
}

}  // namespace quillora::scenes
