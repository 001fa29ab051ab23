/*
 * Follows the start-up component from the loading of its scene to a backend in use. Its first
 * frame checks the backend's dependencies, and readiness is announced at once or after a repair
 * request has ended. Tokens and push messages raised on the test backend are then handled as
 * frames run, a push opening a web address or leaving an album id for a rebuilt scene. The social
 * SDK is started alongside, with its own counters. The readiness flag is static and outlives
 * scenes, so a test that needs it down again has to reset it.
 */
#include "quillora/core/firebase_initialize.h"

#include <gtest/gtest.h>

#include "platform/backend/analytics.h"
#include "platform/backend/services.h"
#include "platform/engine/application.h"
#include "platform/engine/time.h"
#include "quillora/core/analytics_loger.h"
#include "quillora/core/local_saver.h"
#include "tests/quillora/app/startup_scene.h"

namespace quillora {
namespace {

using testing_support::RequestKind;

class FirebaseInitializeTest : public StartupSceneTest {};

TEST_F(FirebaseInitializeTest, WithDependenciesInPlaceIsReadyInTheFrameItStarts) {
    // Switched off beforehand, so finding it on later shows that start-up enabled it.
    backend::Analytics::DefaultInstance()->SetAnalyticsCollectionEnabled(false);
    // Loads the scene directly because Start also runs the component's first frame, which would
    // hide the state in between: the instance exists but is not ready.
    engine::SceneManager::LoadScene("Main");
    EXPECT_NE(FirebaseInitialize::Instance(), nullptr);
    EXPECT_FALSE(FirebaseInitialize::IsFirebaseReady());

    scene.RunFrames(1);
    EXPECT_TRUE(FirebaseInitialize::IsFirebaseReady());
    EXPECT_EQ(readyEvents, 1);
    EXPECT_TRUE(backend->Requests(RequestKind::FixDependencies).empty());
    EXPECT_TRUE(backend->IsReceivingMessages());
    EXPECT_TRUE(backend::Analytics::DefaultInstance()->IsAnalyticsCollectionEnabled());
    EXPECT_EQ(scene.Log().Lines(), (std::vector<std::string>{
                                       "Backend default app name: [DEFAULT]",
                                       "Backend app name: [DEFAULT]",
                                       "Backend app id: 1:000000000000:android:quillora",
                                       "Backend database url: https://quillora.database.test",
                                       "Backend project id: quillora",
                                   }));

    // Further frames must not announce readiness a second time.
    scene.RunFrames(3);
    EXPECT_EQ(readyEvents, 1);
}

// A failed or cancelled repair leads to readiness just as a completed one does, so the app is not
// held up for good by a repair that did not work.
TEST_F(FirebaseInitializeTest, WithDependenciesMissingIsReadyOnlyOnceTheRepairEndsHoweverItEnds) {
    for (const char* outcome : {"completed", "failed", "cancelled"}) {
        SCOPED_TRACE(outcome);
        // The flag would still be up from the previous outcome, and the check that readiness waits
        // for the repair would fail.
        FirebaseInitialize::ResetForTesting();
        readyEvents = 0;
        backend->SetDependencyStatus(backend::DependencyStatus::UnavailableUpdateRequired);
        Start();
        scene.RunFrames(5);
        EXPECT_FALSE(FirebaseInitialize::IsFirebaseReady());
        EXPECT_EQ(readyEvents, 0);

        const auto pending = backend->Pending(RequestKind::FixDependencies);
        // Stops the test here when the count is wrong, as the lines below index the first element.
        ASSERT_EQ(pending.size(), 1u);
        if (std::string(outcome) == "completed") backend->Complete(pending[0]);
        if (std::string(outcome) == "failed") backend->Fail(pending[0], 0, "no update");
        if (std::string(outcome) == "cancelled") backend->Cancel(pending[0]);
        EXPECT_FALSE(FirebaseInitialize::IsFirebaseReady()) << "the repair ends on another thread";
        scene.RunFrames(1);
        EXPECT_TRUE(FirebaseInitialize::IsFirebaseReady());
        EXPECT_EQ(readyEvents, 1);
    }
}

TEST_F(FirebaseInitializeTest, ARepairThatEndsAfterTheSceneIsGoneStartsNothing) {
    backend->SetDependencyStatus(backend::DependencyStatus::UnavailableMissing);
    Start();
    // The first component's request stays pending after its scene is replaced, and the new
    // component makes its own. That gives two requests, the older one at index 0.
    engine::SceneManager::LoadScene("Main");  // the first component goes
    scene.RunFrames(1);
    const auto pending = backend->Pending(RequestKind::FixDependencies);
    ASSERT_EQ(pending.size(), 2u);
    backend->Complete(pending[0]);
    scene.RunFrames(1);
    // Ending the older request announces nothing, since the component that made it is gone. Only
    // the second one counts, so the total ends at 1, not 2.
    EXPECT_EQ(readyEvents, 0);
    backend->Complete(pending[1]);
    scene.RunFrames(1);
    EXPECT_EQ(readyEvents, 1);
}

// Right after a reload the flag still reads true from the earlier scene, before the new component
// has run a frame. Code that needs the new scene's start-up must wait for the event, which is
// raised once per scene, here twice.
TEST_F(FirebaseInitializeTest, TheReadinessFlagOutlivesAReloadAndTheNewSceneStartsAgain) {
    Start();
    engine::SceneManager::LoadScene("Main");
    EXPECT_TRUE(FirebaseInitialize::IsFirebaseReady());
    scene.RunFrames(1);
    EXPECT_EQ(readyEvents, 2);
}

TEST_F(FirebaseInitializeTest, StartsTheSocialSdkOrReportsTheActivationWhenItIsUp) {
    // A failed start is logged and reports no activation. The SDK is still down at the next load,
    // so that load tries again and the call count reaches 2.
    social->SetInitSucceeds(false);
    Start();
    EXPECT_EQ(social->InitCalls(), 1);
    EXPECT_EQ(social->Activations(), 0);
    EXPECT_TRUE(scene.Log().Contains("Failed to Initialize the Facebook SDK"));

    social->SetInitSucceeds(true);
    engine::SceneManager::LoadScene("Main");
    scene.RunFrames(1);
    EXPECT_EQ(social->InitCalls(), 2);
    EXPECT_EQ(social->Activations(), 1);

    // With the SDK already up, loading the scene reports the activation directly: no frame runs
    // before the checks, and the number of start calls stays at 2.
    engine::SceneManager::LoadScene("Main");  // already initialised
    EXPECT_EQ(social->InitCalls(), 2);
    EXPECT_EQ(social->Activations(), 2);
}

// The time scale carries the pause: 0 while the SDK covers the game and 1 once the game is shown
// again.
TEST_F(FirebaseInitializeTest, TheSocialSdksOwnScreensStopTheGameWhileTheyCoverIt) {
    Start();
    social->SetAppShown(false);
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    social->SetAppShown(true);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
}

TEST_F(FirebaseInitializeTest, TheRegistrationTokenNeverReachesTheLog) {
    Start();
    scene.Log().Clear();
    backend->RaiseTokenReceived("device-token-4711");
    scene.RunFrames(1);
    // The whole log is compared, so the token would be noticed in any line, not just in this one.
    EXPECT_EQ(scene.Log().Lines(), std::vector<std::string>{"Received Registration Token"});
}

// One push message and all its expected effects: the log, the addresses opened, the album id left
// in the Deeplink entry, and whether the scene is built again.
struct PushCase {
    const char* name;
    std::map<std::string, std::string> data;
    std::vector<std::string> log;  // after the sender's line
    std::vector<std::string> opened;
    std::string pendingLink;
    bool reloads;
};

// url_open is handled first and ends the matter: with both keys present the album id is neither
// logged nor stored. Each value is logged before it is checked, so a refused one gives an info
// line followed by an error, and nothing is opened, stored or reloaded.
TEST_F(FirebaseInitializeTest, PushMessagesOpenAnAddressOrLeaveAnAlbumForTheNextStart) {
    const PushCase cases[] = {
        {"address wins over album",
         {{"deeplink_open", "-NaB3xYz"}, {"url_open", "https://quillora.app/news"}},
         {"info: Received a new message with key url_open: https://quillora.app/news",
          "info: Open URL: https://quillora.app/news"},
         {"https://quillora.app/news"},
         "",
         false},
        {"album",
         {{"deeplink_open", "-NaB3xYz"}},
         {"info: Received a new message with key deeplink_open: -NaB3xYz"},
         {},
         "-NaB3xYz",
         true},
        {"neither", {{"title", "Hello"}}, {}, {}, "", false},
        {"unsafe album id",
         {{"deeplink_open", "../../prefs"}},
         {"info: Received a new message with key deeplink_open: ../../prefs",
          "error: OnMessageReceived: unsafe album id refused"},
         {},
         "",
         false},
        {"not a web address",
         {{"url_open", "file:///etc/passwd"}},
         {"info: Received a new message with key url_open: file:///etc/passwd",
          "error: OnMessageReceived: url_open is not a web address"},
         {},
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The album case leaves an id behind, which would otherwise show up in the cases after it
        // that expect none.
        LocalSaver::SetString(LocalSaver::SaverVar::Deeplink, "");
        engine::Application::ClearOpenedUrls();
        Start();
        // Start builds the scene too, so the count is taken after it and only a reload caused by
        // the message is measured.
        const int buildsBefore = builds;
        scene.Log().Clear();

        backend->RaiseMessageReceived({"sender-42", c.data, "m1"});
        scene.RunFrames(1);
        auto expected = c.log;
        // The sender is logged for every message, even one with neither key, so the table holds
        // only the lines after it.
        expected.insert(expected.begin(), "info: Received a new message from: sender-42");
        EXPECT_EQ(LevelledLines(scene.Log()), expected);
        EXPECT_EQ(engine::Application::OpenedUrls(), c.opened);
        EXPECT_EQ(LocalSaver::GetString(LocalSaver::SaverVar::Deeplink), c.pendingLink);
        EXPECT_EQ(builds - buildsBefore, c.reloads ? 1 : 0);
    }
}

TEST_F(FirebaseInitializeTest, WithoutABackendTheShellLogsItAndAnswersInsteadOfCrashing) {
    // Has to come before Start, so that the component already finds no backend when it wakes.
    backend::Services::SetCurrent(nullptr);
    Start();
    std::vector<std::string> links;
    DynamicLinkManager::MakeDynamicLinkForAlbum(
        "-NaB3xYz", [&](const std::string& link) { links.push_back(link); });
    // A caller can therefore rely on its callback not running inside the request, with or without
    // a backend.
    EXPECT_TRUE(links.empty()) << "answered later, as a failed request is";
    AnalyticsLoger::LogBookCreated("-NaB3xYz");
    scene.RunFrames(1);

    EXPECT_TRUE(FirebaseInitialize::IsFirebaseReady()) << "the start-up goes on";
    EXPECT_EQ(readyEvents, 1);
    EXPECT_EQ(links, std::vector<std::string>{""});
    // The order is checked as well: the two start-up errors, then the link request's, then the
    // analytics call, whose info line is written even though the event cannot be sent.
    EXPECT_EQ(LevelledLines(scene.Log()),
              (std::vector<std::string>{
                  "error: FirebaseInitialize: The backend is not set up.",
                  "error: OnFacebookReady: The backend is not set up.",
                  "error: GetShortLinkAsync: The backend is not set up.",
                  "info: AnalyticsLoger.LogBookCreated: bookId [-NaB3xYz]",
                  "error: LogEvent: The backend is not set up.",
              }));
}

}  // namespace
}  // namespace quillora
