#include "scenes/viewer_panels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/texture_2d.h"
#include "platform/engine/ui/image.h"
#include "platform/engine/ui/raw_image.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/ar/book_controller.h"  // book_manager.h holds it by weak reference
#include "quillora/ar/book_manager.h"
#include "quillora/ar/swip_detection.h"
#include "quillora/ui/ui_view.h"
#include "scenes/controls.h"

namespace quillora::scenes {
namespace {

constexpr engine::Color kClear{0.0f, 0.0f, 0.0f, 0.0f};
constexpr engine::Color kRecordRed{0.9f, 0.2f, 0.2f, 1.0f};
constexpr float kSmall = 260.0f;

// Over the camera feed: the panel draws nothing of its own and lets taps
// through to the table.
UIView* MakeOverlayPanel(engine::Object* root, const char* name) {
    UIView* view = MakePanel(root, name, {kClear, false});
    // A fully transparent image still catches taps while it is a raycast target. This relies on
    // MakePanel having put an Image on the panel.
    view->GetObject()->GetComponent<engine::Image>()->SetRaycastTarget(false);
    return view;
}

// The AR screen is landscape: its controls keep to the edges, clear of the
// table in the middle. `anchor` is both the point of the panel and of the control.
void Pin(engine::Object* control, glm::vec2 anchor, glm::vec2 offset) {
    auto* rect = engine::RectTransform::Ensure(control);
    // With both anchors on one point the control keeps its own size, and the offset runs from the
    // panel's corner or edge to the same point of the control. Anchor (0, 1) with offset (40, -40)
    // puts the control's top left corner 40 right of and 40 below the panel's. This replaces the
    // position the control was made with.
    rect->SetAnchorMin(anchor);
    rect->SetAnchorMax(anchor);
    rect->SetPivot(anchor);
    rect->SetAnchoredPosition(offset);
}

engine::Text* MakeHint(engine::Object* panel, const char* name, const char* text) {
    engine::Text* hint =
        MakeLabel(panel, name, text, {60.0f, 1200.0f, 120.0f}, engine::Color::White());
    // A hint lies over the camera picture, so a tap on its words has to pass through to the table.
    hint->SetRaycastTarget(false);
    // Hidden until the AR screen reaches the stage that needs it.
    hint->GetObject()->SetActive(false);
    return hint;
}

// A strip along the bottom: drags there turn pages, taps above it still reach the table.
engine::Object* MakeSwipeArea(engine::Object* panel) {
    engine::Object* strip = Placed(panel, "Swipe", {0.0f, 0.0f, 200.0f});
    auto* rect = engine::RectTransform::Ensure(strip);
    // Anchored to both ends of the bottom edge, the strip follows the panel's width, and the zero
    // width given above adds nothing to it. The pivot on its lower edge keeps its height of 200
    // inside the panel.
    rect->SetAnchorMin({0.0f, 0.0f});
    rect->SetAnchorMax({1.0f, 0.0f});
    rect->SetPivot({0.5f, 0.0f});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    strip->AddComponent<engine::Image>()->SetColor({1.0f, 1.0f, 1.0f, 0.18f});
    // The label takes no raycasts, so a drag that starts on the words lands on the strip, which
    // has the swipe detection.
    MakeLabel(strip, "Label", "Swipe here to turn the pages", {60.0f, kContentWidth, 80.0f},
              engine::Color::White())
        ->SetRaycastTarget(false);
    auto* swipe = strip->AddComponent<SwipDetection>();
    swipe->dragPage.AddListener([](DraggedDirection direction) {
        // Looked up on each drag instead of being captured, so the manager may come into being
        // after this panel. Without one the drag does nothing.
        if (auto* books = BookManager::Instance()) books->OnPlayAnimtion(direction);
    });
    return strip;
}

// White where the distance from the middle, as a share of the half-size, lies
// between `inner` and 1: a disc for 0, a ring above.
engine::Texture2D RoundSprite(float inner) {
    constexpr int n = 128;
    std::vector<std::uint8_t> pixels(std::size_t(n) * n * 4, 255);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const float r = std::hypot(x + 0.5f - n / 2.0f, y + 0.5f - n / 2.0f);
            const float outerEdge = std::clamp(n / 2.0f - r, 0.0f, 1.0f);
            const float innerEdge = std::clamp(r - inner * n / 2.0f, 0.0f, 1.0f);
            const float coverage = inner > 0.0f ? outerEdge * innerEdge : outerEdge;
            pixels[(std::size_t(y) * n + x) * 4 + 3] =
                static_cast<std::uint8_t>(coverage * 255.0f + 0.5f);
        }
    }
    return engine::Texture2D::FromPixels(n, n, std::move(pixels));
}

engine::Image* Centred(engine::Object* parent, const char* name, float size) {
    engine::Object* object = parent->CreateChild(name);
    auto* rect = engine::RectTransform::Ensure(object);
    rect->SetAnchorMin({0.5f, 0.5f});
    rect->SetAnchorMax({0.5f, 0.5f});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetSizeDelta({size, size});
    rect->SetAnchoredPosition({0.0f, 0.0f});
    auto* image = object->AddComponent<engine::Image>();
    image->SetRaycastTarget(false);
    return image;
}

// A round red button in a white ring, as a camera's: the ring's fill is the
// recording's progress; a dot when idle, a square on the dot while recording.
engine::Object* MakeRecordButton(engine::Object* panel, ARView* screen) {
    constexpr float kSize = 150.0f;
    engine::Object* button = Placed(panel, "Record", {0.0f, kSize, kSize});
    Pin(button, {1.0f, 0.5f}, {-60.0f, 0.0f});
    auto* ring = button->AddComponent<engine::Image>();
    ring->SetSprite(RoundSprite(0.84f));
    ring->SetFillMethod(engine::FillMethod::Radial360);
    button->AddComponent<UIButton>()->OnClick().AddListener(Calls(screen, &ARView::OnButtonRecord));
    const engine::Texture2D disc = RoundSprite(0.0f);
    // The AR screen shows its first child when idle, its second while recording.
    for (const char* look : {"Start", "Stop"}) {
        engine::Image* dot = Centred(button, look, kSize * 0.72f);
        dot->SetSprite(disc);
        dot->SetColor(kRecordRed);
    }
    Centred(button->FindChild("Stop"), "Square", kSize * 0.26f);
    button->FindChild("Stop")->SetActive(false);
    return button;
}

// The AR screen shows the camera's picture: while it is in use, the panels
// shown under it are put away (still shown as far as the screens know), so
// they neither cover the picture nor take the taps meant for the table.
void PutAwayPanelsBelow(engine::Object* root, UIView* view) {
    // Shared by the two listeners: showing fills the list and hiding empties it. The entries are
    // weak, so a panel destroyed in between is skipped.
    auto putAway = std::make_shared<std::vector<engine::WeakRef<UIView>>>();
    view->OnShow().AddListener(
        [root = engine::WeakRef(root), view = engine::WeakRef(view), putAway] {
            engine::Object* canvas = root.Lock();
            UIView* arView = view.Lock();
            if (!canvas || !arView) return;
            for (int i = 0; i < canvas->GetTransform()->ChildCount(); ++i) {
                engine::Object* panel = canvas->GetTransform()->GetChild(i)->GetObject();
                // Children are visited in drawing order, so stopping here leaves alone the panels
                // drawn over the AR screen.
                if (panel == arView->GetObject()) break;
                auto* below = panel->GetComponent<UIView>();
                // Passes over children without a view, views that are not shown and objects
                // already switched off. The last test also keeps a panel from being listed twice
                // if the view is shown again before it is hidden.
                if (!below || !below->IsViewActive() || !panel->ActiveSelf()) continue;
                below->SetActiveObject(false);
                putAway->emplace_back(below);
            }
        });
    view->OnHide().AddListener([putAway] {
        for (const auto& below : *putAway) {
            if (auto* panel = below.Lock()) panel->SetActiveObject(true);
        }
        // Emptied so that the next hide restores only what the next show puts away.
        putAway->clear();
    });
}

ARView* BuildARView(engine::Object* root) {
    UIView* view = MakeOverlayPanel(root, "ARView");
    PutAwayPanelsBelow(root, view);
    engine::Object* panel = view->GetObject();
    auto* screen = panel->AddComponent<ARView>();
    screen->_text1PointAt = MakeHint(panel, "PointAt", "Point the camera at a table");
    screen->_text2Tap = MakeHint(panel, "Tap", "Tap the table to place the book");
    screen->_imageSwipe = MakeSwipeArea(panel);
    screen->_buttonClose = MakeButton(panel, "Close", "Close", {0.0f, kSmall, 110.0f},
                                      Calls<ARView>(screen, &ARView::OnButtonClose), kDark)
                               ->GetObject();
    screen->_buttonBack = MakeButton(panel, "Back", "Pick up", {0.0f, kSmall, 110.0f},
                                     Calls(screen, &ARView::OnButtonBack), kDark)
                              ->GetObject();
    screen->_buttonRecord = MakeRecordButton(panel, screen);
    screen->_textRecordingFailed =
        MakeHint(panel, "RecordingFailed", "The recording could not be saved");
    screen->_buttonShare = MakeButton(panel, "Share", "Add to my books", {0.0f, kSmall, 110.0f},
                                      Calls<ARView>(screen, &ARView::OnButtonCloseShare), kDark)
                               ->GetObject();
    Pin(screen->_buttonClose.Lock(), {0.0f, 1.0f}, {40.0f, -40.0f});
    Pin(screen->_buttonBack.Lock(), {0.0f, 1.0f}, {40.0f, -170.0f});
    Pin(screen->_buttonShare.Lock(), {0.0f, 1.0f}, {40.0f, -300.0f});
    screen->SetActivePointAt(ARView::UIStage::PointAt);
    return screen;
}

ViewSaveShare* BuildSaveShare(engine::Object* root) {
    UIView* view = MakePanel(root, "SaveShare", {kDark, false});
    engine::Object* panel = view->GetObject();
    auto* screen = panel->AddComponent<ViewSaveShare>();
    auto* video = Placed(panel, "Video", {200.0f, kReferenceWidth, 1100.0f})
                      ->AddComponent<engine::RawImage>();
    video->SetRaycastTarget(false);
    screen->_rawImagePlayer = video;
    MakeButton(panel, "SaveShare", "Save / share", {1420.0f, kContentWidth, 140.0f},
               Calls(screen, &ViewSaveShare::OnSaveShare));
    MakeButton(
        panel, "Close", "Back to the book", {1600.0f, kContentWidth, 140.0f},
        [view = engine::WeakRef(view)] {
            // Hides the preview only; this handler leaves the AR screen as it is.
            if (auto* live = view.Lock()) live->HideViewInstantly();
        },
        kQuiet);
    return screen;
}

}  // namespace

ViewerScreens BuildViewer(engine::Object* root, ViewAccountManager* accounts,
                          ViewLoadDeeplink* download, ViewUploadView* openBook,
                          const MasterView* startup) {
    ViewerScreens screens{BuildARView(root), BuildSaveShare(root)};
    auto showAR = [ar = engine::WeakRef(screens.arView)] {
        if (auto* live = ar.Lock()) live->GetComponent<UIView>()->ShowView();
    };
    download->albumReadyIsRegistered.AddListener(showAR);
    // As the shared book's ready button: the screen goes, then the AR screen comes.
    openBook->albumReady.AddListener([showAR, openBook = engine::WeakRef(openBook)] {
        if (auto* screen = openBook.Lock()) screen->GetComponent<UIView>()->HideView(showAR);
    });
    // The tutorial's book is there to be looked at before any account exists.
    download->albumReadyNotRegistered.AddListener([showAR, accounts = engine::WeakRef(accounts),
                                                   download = engine::WeakRef(download),
                                                   demoAlbumId = startup->DemoAlbumId()] {
        auto* screen = download.Lock();
        if (screen && screen->DeeplinkAlbumId() == demoAlbumId) {
            showAR();
            return;
        }
        // Anyone else's book waits for the account and then opens.
        if (screen) screen->OpenAfterSignIn();
        if (auto* navigator = accounts.Lock()) navigator->ShowCreateAccountView();
    });
    screens.arView->OnRecordingCompleteView.AddListener(
        [preview = engine::WeakRef(screens.saveShare)](ARView* sender) {
            if (auto* live = preview.Lock()) live->OnShowView(sender);
        });
    return screens;
}

}  // namespace quillora::scenes
