/*
 * Plays the start-up decision of the master view on a scripted backend and compares the exact
 * order of its effects. StartupWorld builds the scene and funnels panel events, launches and
 * requests into one journal, so that order across different sources can be checked. A test builds
 * a world, sets the stored flags, the link and the sign-in state, sends a sign-in report, then
 * runs frames and answers the waiting requests. Flags, link and sign-in state are static, so they
 * have to be in place before the report that reads them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/main_thread_queue.h"
#include "platform/engine/preferences.h"
#include "platform/engine/scene_manager.h"
#include "quillora/accounts/auth_manager.h"
#include "quillora/accounts/view_account_manager.h"
#include "quillora/albums/album_data.h"
#include "quillora/albums/album_manager.h"
#include "quillora/app/master_view.h"
#include "quillora/core/local_saver.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/backend/scripted_services.h"
#include "tests/support/log_lines.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using testing_support::RequestKind;
using testing_support::ScriptedRequest;
using Journal = std::vector<std::string>;
using Var = LocalSaver::SaverVar;

// Compared as a whole line, level prefix included, with what LevelledLines makes of the log. It
// counts launches in the log independently of the journal.
constexpr const char* kLaunchWarning = "warning: DeeplinkLaunch?.Invoke(deeplink);";

// The start-up screens as the screen design makes them: splash, tutorial,
// menu and the account panels, the album registry, the account navigator and
// the start-up view, on the scripted backend. The journal notes every panel
// event, every album launch and every request (with the pending link as it
// stands when the request is made); requests wait until the test answers.
struct StartupWorld {
    StartupWorld() {
        // The rule runs while the request is being made, so the link in the entry is the value at
        // that moment and not the one after the answer.
        backend->SetRule(
            [this](const ScriptedRequest& request) -> std::optional<testing_support::Answer> {
                // A read of users/u1 with no link pending gives "DatabaseGet users/u1 (link '')",
                // which is the text of kFetch. A link that was still stored at that point would
                // stand between the quotes and break the comparison.
                journal.push_back(std::string(testing_support::RequestKindName(request.kind)) +
                                  " " + request.path + " (link '" +
                                  LocalSaver::GetString(Var::Deeplink) + "')");
                // No answer from the rule leaves the request waiting until CompleteAll, which lets
                // a test look at the state between request and answer.
                return std::nullopt;
            });
        backend->SetTreeJson("users/u1", R"({"linked_albums":""})");
        albums = scene.CreateObject("Albums")->AddComponent<AlbumManager>();
        accounts = scene.CreateObject("Accounts")->AddComponent<ViewAccountManager>();
        // The create panel is handed to the account navigator and not to the view, so "show
        // create" in a journal means that the view went through the navigator.
        accounts->SetCreateAccount(Panel("create"));
        view = scene.CreateObject("Master")->AddComponent<MasterView>();
        view->SetSplashScreenView(Panel("splash"));
        view->SetTutorialView(Panel("tutorial"));
        view->SetMenuView(Panel("menu"));
        // The listeners hold this, as do the backend rule and the panel listeners, so a world has
        // to stay where it was built.
        view->DeeplinkLaunch.AddListener(
            [this](const std::string& id) { journal.push_back("launch " + id); });
        view->DemoLaunch.AddListener(
            [this](const std::string& id) { journal.push_back("demo " + id); });
    }
    // The sign-in state is static and outlives the world; without the reset a signed-in row would
    // leak into the next row or test.
    ~StartupWorld() { AuthManager::SetSignedOut(); }

    // Makes a panel whose show and hide events go to the journal under its name. The name is
    // captured by copy because the listeners outlive the argument.
    UIView* Panel(const std::string& name) {
        UIView* panel = testing_support::MakePanel(scene.Scene(), name);
        panel->OnShow().AddListener([this, name] { journal.push_back("show " + name); });
        panel->OnHide().AddListener([this, name] { journal.push_back("hide " + name); });
        return panel;
    }

    // The first frame (the splash shows), then a sign-in report.
    void Report() {
        scene.RunFrames(1);
        // Drops what the first frame journaled, so that an expected journal starts with the first
        // effect of the report itself.
        journal.clear();
        scene.Log().Clear();
        view->OnAuthStateChanged();
    }
    // Runs frames until `entries` are journaled, then a little more to see that nothing follows.
    void Settle(std::size_t entries) {
        // With zero entries the condition holds at once and only the 90 frames below run, which is
        // how a row without effects is checked. Those frames are 1.5 s at 60 frames a second,
        // longer than the second the splash waits, so a late hide would still be caught.
        testing_support::RunFramesUntil([&] { return journal.size() >= entries; });
        scene.RunFrames(90);
    }
    // Answers the pending list requests, noting it.
    void AnswerList() {
        scene.RunFrames(5);
        // Noted before the answers go out: effects that an answer causes directly then land behind
        // the marker.
        journal.push_back("list answered");
        backend->CompleteAll();
    }
    fs::path DemoFolder() const { return data.Path() / "albums" / "demo_album2"; }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    testing_support::ScriptedBackend backend;
    // Set in the constructor and pointing at components of the scene's objects. Once a test
    // destroys such an object, its pointer must not be used again.
    AlbumManager* albums = nullptr;
    ViewAccountManager* accounts = nullptr;
    MasterView* view = nullptr;
    Journal journal;
};

// How a row sets the start up: the stored flags (none: missing), the pending
// link and the signed-in state.
struct Row {
    const char* what;
    std::optional<bool> firstStart;
    std::optional<bool> tutorial;
    std::string deeplink;
    bool signedIn;
    std::string userId;
    Journal effects;  // "list answered" marks where the test answers the list
    bool unpacked;    // the demo album's folder holds its files afterwards
};

// Call it after the world is built and before Report. The world itself is not read: what is set
// here is static state.
void Prepare(StartupWorld& world, const Row& row) {
    // A missing flag is left unwritten rather than stored as false, so its default decides. The
    // first row depends on this: with both flags missing it expects the tutorial.
    if (row.firstStart) LocalSaver::SetBool(Var::FirstStart, *row.firstStart);
    if (row.tutorial) LocalSaver::SetBool(Var::Tutorial, *row.tutorial);
    if (!row.deeplink.empty()) LocalSaver::SetString(Var::Deeplink, row.deeplink);
    if (row.signedIn) {
        AuthManager::SetSignedIn(row.userId, "Ann", "ann@example.test");
    } else {
        AuthManager::SetSignedOut();
    }
    (void)world;
}

// The empty link is part of the expectation: even in the rows that start with a link, it has been
// taken out of storage by the time the list is requested.
const std::string kFetch = "DatabaseGet users/u1 (link '')";

// Without a link the menu shows first and the splash hides later; with a link the splash hides
// first, then the menu shows and the album launches. Being signed in puts the list request and its
// answer before the splash hides. Signed in with an empty id, no request goes out and the splash
// stays.
TEST(MasterViewStartupTest, EachRowOfTheDecisionShowsItsScreensInOrder) {
    const Row rows[] = {
        {"first start, nobody signed in",
         {},
         {},
         "",
         false,
         "",
         {"show menu", "show tutorial", "hide splash"},
         true},
        {"tutorial done, nobody signed in",
         false,
         false,
         "",
         false,
         "",
         {"show menu", "hide splash", "show create"},
         false},
        {"tutorial due, signed in",
         false,
         true,
         "",
         true,
         "u1",
         {"show menu", "show tutorial", kFetch, "list answered", "hide splash"},
         true},
        {"tutorial done, signed in",
         false,
         false,
         "",
         true,
         "u1",
         {"show menu", kFetch, "list answered", "hide splash"},
         false},
        {"signed in without an id",
         false,
         true,
         "",
         true,
         "",
         {"show menu", "show tutorial"},
         false},
        {"link, nobody signed in, first start",
         {},
         {},
         "album-7",
         false,
         "",
         {"hide splash", "show menu", "launch album-7"},
         false},
        {"link, signed in",
         false,
         true,
         "album-7",
         true,
         "u1",
         {kFetch, "list answered", "hide splash", "show menu", "launch album-7"},
         false},
        {"link, signed in without an id", false, false, "album-7", true, "", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new world for each row keeps the journal, the log and the demo folder of one row out
        // of the next.
        StartupWorld world;
        Prepare(world, row);
        world.Report();
        // The marker in the expected effects doubles as the switch: only rows that contain it make
        // a request that needs an answer.
        const bool answers =
            std::find(row.effects.begin(), row.effects.end(), "list answered") != row.effects.end();
        if (answers) {
            world.scene.RunFrames(5);
            // Copied before AnswerList adds its marker, so the last entry shows where the start-up
            // stopped while the request was waiting.
            const auto before = world.journal;
            world.AnswerList();
            EXPECT_EQ(before.back(), kFetch) << "nothing goes on before the list is answered";
        }
        world.Settle(row.effects.size());
        EXPECT_EQ(world.journal, row.effects);
        // The highest-numbered page stands for the whole album here.
        EXPECT_EQ(fs::exists(world.DemoFolder() / "12.jpg"), row.unpacked);
        const auto lines = testing_support::LevelledLines(world.scene.Log());
        // rfind from position 0 is a prefix test: "launch album-7" passes, "list answered" does
        // not. The check for empty comes first because back() on an empty journal is undefined.
        const bool launched = !row.effects.empty() && row.effects.back().rfind("launch", 0) == 0;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kLaunchWarning), launched ? 1 : 0);
        EXPECT_FALSE(LocalSaver::GetBool(Var::FirstStart)) << "no longer the first start";
        EXPECT_EQ(LocalSaver::GetString(Var::Deeplink), "") << "the link is consumed";
        // Unloading makes the next read come from what was saved. The fallback of 1 differs from
        // the expected 0, so a flag that was never written fails the check.
        engine::Preferences::Unload();
        EXPECT_EQ(engine::Preferences::GetInt("FirstStart", 1), 0) << "saved";
    }
}

TEST(MasterViewStartupTest, TheSplashGoesOneSecondAfterTheDemoAlbumIsInPlace) {
    StartupWorld world;
    world.Report();
    // Waits for the last page and takes a frame count of zero or more as success; the second is
    // counted from that frame.
    EXPECT_GE(
        testing_support::RunFramesUntil([&] { return fs::exists(world.DemoFolder() / "12.jpg"); }),
        0);
    // 59 frames fall just short of a second at 60 frames a second, so the splash is still up; the
    // single frame after them completes it.
    world.scene.RunFrames(59);
    EXPECT_EQ(world.journal, (Journal{"show menu", "show tutorial"}));
    world.scene.RunFrames(1);
    EXPECT_EQ(world.journal, (Journal{"show menu", "show tutorial", "hide splash"}));
}

TEST(MasterViewStartupTest, APendingReceivedAlbumIsLinkedAsViewerBeforeTheScreensChange) {
    StartupWorld world;
    AuthManager::SetSignedIn("u1", "Ann", "ann@example.test");
    // Signed in on both sides: AuthManager holds what the app sees, the backend what the service
    // sees.
    world.backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    LocalSaver::SetBool(Var::FirstStart, false);
    LocalSaver::SetBool(Var::Tutorial, false);
    auto received = std::make_shared<AlbumData>();
    received->AddUser("shared-1", AlbumData::UserType::Viewer);
    // Puts the album in the temporary slot, where the report finds it.
    world.albums->MoveAlbumToTempWithoutDeleting(received);
    world.Report();
    // The link reads the user's node first (twice: the registry links what it
    // stores too), all before the screens change and the list is fetched.
    EXPECT_EQ(world.journal, (Journal{kFetch, kFetch, "show menu", kFetch}));
    // Answers can lead to new requests, which the first round does not cover; the frames between
    // let them be made and the second round answers them.
    world.backend->CompleteAll();
    world.scene.RunFrames(2);
    world.backend->CompleteAll();
    world.scene.RunFrames(2);
    EXPECT_EQ(world.backend->TreeJson("users/u1/linked_albums/shared-1"), "\"viewer\"");
    // One album and an empty slot: it moved into the list, and the doubled link did not list it
    // twice.
    EXPECT_EQ(world.albums->AlbumsCount(), 1);
    EXPECT_EQ(world.albums->AlbumTemp(), nullptr);
    EXPECT_THAT(world.journal, ::testing::Contains("hide splash"));
}

TEST(MasterViewStartupTest, TheTutorialDueAtEveryReportUntilItIsViewed) {
    StartupWorld world;
    // The tutorial flag stays missing, which counts as due.
    LocalSaver::SetBool(Var::FirstStart, false);
    world.Report();
    world.Settle(3);
    world.journal.clear();
    world.view->OnAuthStateChanged();
    world.Settle(3);
    EXPECT_EQ(world.journal, (Journal{"show menu", "show tutorial", "hide splash"}))
        << "the demo folder exists: the splash still goes after the wait";

    world.view->SetTutorialViewed();
    world.journal.clear();
    world.view->OnAuthStateChanged();
    // Checked without running frames: with the tutorial viewed and nobody signed in, all three
    // effects happen inside the report.
    EXPECT_EQ(world.journal, (Journal{"show menu", "hide splash", "show create"}));

    world.journal.clear();
    world.scene.Log().Clear();
    // The tutorial's album goes out through DemoLaunch, hence "demo" and not "launch" in the
    // journal.
    world.view->CallDeeplinkFromTutorial();
    EXPECT_EQ(world.journal, Journal{"demo demo_album2"});
    EXPECT_THAT(testing_support::LevelledLines(world.scene.Log()),
                ::testing::ElementsAre("warning: DemoLaunch?.Invoke(_demoAlbumId);"));
}

TEST(MasterViewStartupTest, AnswersThatArriveAfterTheViewIsGoneChangeNothing) {
    StartupWorld world;
    AuthManager::SetSignedIn("u1", "Ann", "ann@example.test");
    world.backend->SignInAs({"u1", "Ann", "ann@example.test", "password"});
    LocalSaver::SetString(Var::Deeplink, "album-7");
    world.Report();
    engine::Destroy(world.view->GetObject());
    // Lets the destruction take effect before the answer arrives.
    world.scene.RunFrames(1);
    world.AnswerList();
    world.scene.RunFrames(5);
    // The link was already consumed when the request went out, as kFetch shows, yet no launch,
    // menu or splash change follows the answer.
    EXPECT_EQ(world.journal, (Journal{kFetch, "list answered"}));
}

// A link received at a cold start reloads the scene at the end of the frame;
// a sign-in report in the same frame must leave the link to the new scene.
TEST(MasterViewStartupTest, AReportInASceneAboutToBeReplacedLeavesTheLinkToTheNextOne) {
    StartupWorld world;
    // With a user signed in, a report that was acted on would request the list, so the empty
    // journal below is a real check.
    AuthManager::SetSignedIn("u1", "Ann", "ann@example.test");
    world.scene.RunFrames(1);
    world.journal.clear();
    int builds = 0;
    engine::SceneManager::RegisterScene("Next", [&builds](engine::Scene&) { ++builds; });
    MasterView* view = world.view;
    // Posting runs the three steps inside one frame, in the order of a cold start: link stored,
    // reload asked for, report received while the old view still exists.
    engine::MainThreadQueue::Instance().Post([view] {
        LocalSaver::SetString(Var::Deeplink, "album-7");
        engine::SceneManager::LoadScene("Next");
        view->OnAuthStateChanged();
    });
    world.scene.RunFrames(1);
    // Exactly one build shows that the scene change really took place.
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(world.journal, Journal{});
    EXPECT_EQ(LocalSaver::GetString(Var::Deeplink), "album-7");
}

}  // namespace
}  // namespace quillora
