#include "scenes/main_scene.h"

#include "platform/engine/scene.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/screen.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/rect_transform.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/albums/album_manager.h"
#include "quillora/app/app.h"
#include "quillora/app/dynamic_link_manager.h"
#include "quillora/ar/book_controller.h"
#include "quillora/ar/book_manager.h"
#include "quillora/ar/default_book.h"
#include "quillora/core/firebase_initialize.h"
#include "scenes/account_panels.h"
#include "scenes/ar_objects.h"
#include "scenes/controls.h"
#include "scenes/creation_panels.h"
#include "scenes/dev_login_panel.h"
#include "scenes/download_panels.h"
#include "scenes/library_panels.h"
#include "scenes/recording_objects.h"
#include "scenes/shell_panels.h"
#include "scenes/viewer_panels.h"

namespace quillora::scenes {
namespace {

engine::Object* BuildRootCanvas(engine::Scene& scene) {
    auto* root = scene.CreateObject(kRootCanvasName);
    engine::RectTransform::Ensure(root);
    auto* canvas = root->AddComponent<engine::Canvas>();
    // The layout is drawn for a portrait reference width; wider or narrower
    // screens scale it.
    canvas->SetScaleFactor(static_cast<float>(engine::Screen::Width()) / kReferenceWidth);
    return root;
}

void BuildBackend(engine::Scene& scene) {
    auto* object = scene.CreateObject("Backend");
    auto* firebase = object->AddComponent<FirebaseInitialize>();
    auto* links = object->AddComponent<DynamicLinkManager>();
    firebase->OnFirebaseReady.AddListener([links = engine::WeakRef(links)] {
        if (auto* handler = links.Lock()) handler->OnFacebookReady();
    });
}

// The menu's "Make a book" opens the memory selection; its Back closes it,
// its Next opens the page review, whose Back returns to it and whose Next
// opens the cover design; the cover design picks its photo on "SelectPhoto",
// and its Preview makes the page files, then publishes the book on "Complete".
// Returns the completion screen, which the library's Publish again opens too.
UIView* BuildCreation(engine::Object* root) {
    const SelectMemoryScreen selectMemory = BuildSelectMemory(root);
    const PageReviewScreen pageReview = BuildPageReview(root);
    const CoverDesignScreen coverDesign = BuildCoverDesign(root);
    BuildSelectPhoto(root);
    const PreviewScreen preview = BuildPreview(root, pageReview.gallery);
    const CompleteScreen complete = BuildComplete(root);
    auto* creation = BuildCreateAlbum(root, selectMemory, pageReview, coverDesign);
    coverDesign.preview->OnClick().AddListener([view = engine::WeakRef(preview.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    preview.files->InitializationEnded.AddListener([view = engine::WeakRef(complete.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    // Back to the menu: every creation screen goes, the finished album to the user's list.
    complete.back->OnClick().AddListener(
        [screens = std::vector<engine::WeakRef<UIView>>{complete.view, preview.view},
         creation = engine::WeakRef(creation)] {
            for (const auto& screen : screens) {
                if (auto* view = screen.Lock()) view->HideView();
            }
            if (auto* three = creation.Lock()) three->HideAllView();
        });
    // A page file is missing: back to the review, the book still being made.
    const auto backToReview = [screens = std::vector<engine::WeakRef<UIView>>{
                                   complete.view, preview.view, coverDesign.view}] {
        for (const auto& screen : screens) {
            if (auto* view = screen.Lock(); view && view->IsViewActive()) view->HideView();
        }
    };
    complete.replacePage->OnClick().AddListener(backToReview);
    preview.back->OnClick().AddListener(backToReview);
    pageReview.next->OnClick().AddListener([view = engine::WeakRef(coverDesign.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    coverDesign.back->OnClick().AddListener([view = engine::WeakRef(coverDesign.view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    });
    selectMemory.controller->goNext().AddListener([view = engine::WeakRef(pageReview.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    pageReview.back->OnClick().AddListener([view = engine::WeakRef(pageReview.view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    });
    auto* makeBook = root->FindChild("Menu/CreateBook")->GetComponent<UIButton>();
    makeBook->OnClick().AddListener([view = engine::WeakRef(selectMemory.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    selectMemory.controller->returnBack().AddListener([view = engine::WeakRef(selectMemory.view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    });
    return complete.view;
}

// The menu's "My books" opens the library; a tile's Share opens the share
// panel over it for the tile's album, which the grid has made the temporary
// one, its View the book's download screen, and its Publish again the
// completion screen `complete`, which lies under the library.
ViewUploadView* BuildLibraryScreens(engine::Object* root, UIView* complete) {
    const LibraryScreen library = BuildLibrary(root);
    auto* myBooks = root->FindChild("Menu/Library")->GetComponent<UIButton>();
    myBooks->OnClick().AddListener([view = engine::WeakRef(library.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    auto* share = BuildShareAlbum(root)->GetComponent<UIView>();
    library.grid->onAlbumShare.AddListener([view = engine::WeakRef(share)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    library.grid->onAlbumPublish.AddListener(
        [library = engine::WeakRef(library.view), complete = engine::WeakRef(complete)] {
            if (auto* screen = library.Lock()) screen->HideView();
            if (auto* screen = complete.Lock()) screen->ShowView();
        });
    auto* openBook = BuildOpenBook(root);
    library.grid->onAlbumView.AddListener(
        [view = engine::WeakRef(openBook->GetComponent<UIView>())] {
            if (auto* screen = view.Lock()) screen->ShowView();
        });
    return openBook;
}

}  // namespace

// The AR scene's books: the manager, with the default book below it (hidden
// until the AR screen places it) and any custom book next to it.
void BuildBooks(engine::Scene& scene) {
    auto* books = scene.CreateObject("Books");
    auto* manager = books->AddComponent<BookManager>();
    manager->SetDefaultBook(MakeDefaultBook(books)->GetComponent<BookController>());
}

void BuildMainScene(engine::Scene& scene) {
    BuildBackend(scene);
    auto* managers = scene.CreateObject("Managers");
    managers->AddComponent<AlbumManager>();
    auto* auth = managers->AddComponent<AuthManager>();
    auto* accounts = managers->AddComponent<ViewAccountManager>();
    auto* startup = managers->AddComponent<MasterView>();

    BuildAR(scene);
    BuildBooks(scene);
    auto* root = BuildRootCanvas(scene);
    BuildMenu(root, startup, accounts);
    auto* complete = BuildCreation(root);
    auto* openBook = BuildLibraryScreens(root, complete);
    BuildAccountPanels(root, accounts);
    // Over the account panels: the tutorial's demo book opens while a first
    // start's create-account panel waits under the tutorial.
    auto* download = BuildLoadDeeplink(root, startup);
    BuildViewer(root, accounts, download, openBook, startup);
    BuildDevLogin(root);
    BuildTutorial(root, startup, accounts);
    BuildSplash(root, startup);
    scene.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
    BuildRecording(scene);

    // Every sign-in report: the navigator's first-report rule, then the start-up decision.
    auth->AuthStateChanged.AddListener(
        [accounts = engine::WeakRef(accounts), startup = engine::WeakRef(startup)] {
            if (auto* views = accounts.Lock())
                views->AuthStateChanged(AuthManager::IsRecentLogin());
            if (auto* flow = startup.Lock()) flow->OnAuthStateChanged();
        });

    // Last: it prepares every panel made above.
    scene.CreateObject("App")->AddComponent<App>();
}

void RegisterMainScene() {
    engine::SceneManager::RegisterScene(kMainSceneName, BuildMainScene);
}

}  // namespace quillora::scenes
