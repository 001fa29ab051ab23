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
#include "scenes/recording_objects.h"
#include "scenes/shell_panels.h"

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

// The menu's "Make a book" opens the memory selection; its Back closes it.
void BuildCreation(engine::Object* root) {
    const SelectMemoryScreen selectMemory = BuildSelectMemory(root);
    auto* makeBook = root->FindChild("Menu/CreateBook")->GetComponent<UIButton>();
    makeBook->OnClick().AddListener([view = engine::WeakRef(selectMemory.view)] {
        if (auto* screen = view.Lock()) screen->ShowView();
    });
    selectMemory.controller->returnBack().AddListener([view = engine::WeakRef(selectMemory.view)] {
        if (auto* screen = view.Lock()) screen->HideView();
    });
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
    BuildCreation(root);
    BuildAccountPanels(root, accounts);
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
