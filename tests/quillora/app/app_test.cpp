/*
 * Exercises App through the engine's shared state: which versions it supports, what waking and
 * starting it do to panels and frame rate, how a microphone request reaches the "mic" preference,
 * and which store page it opens. The version cases only swap the engine settings. The others run
 * in a test scene with a desktop microphone permission installed as the current one, told by each
 * test to grant, refuse or hold its answer. An asked question is answered only as frames run, so a
 * test asks, runs frames, then checks the callback count and the stored text.
 */
#include "quillora/app/app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/desktop_microphone_permission.h"
#include "platform/engine/application.h"
#include "platform/engine/preferences.h"
#include "platform/engine/settings.h"
#include "tests/quillora/support/panels.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

class AppVersionTest : public ::testing::Test {
  protected:
    // Settings are shared by the whole process, so without this the table's last version, "v1.5",
    // would stay in force for later tests.
    ~AppVersionTest() override { engine::Settings::Set(_saved); }

    static void SetAppVersion(const std::string& version) {
        auto settings = engine::Settings::Current();
        settings.version = version;
        engine::Settings::Set(settings);
    }

  private:
    // Copied while the fixture is built, before a test body can call SetAppVersion.
    engine::Settings _saved = engine::Settings::Current();
};

TEST_F(AppVersionTest, ComparesBothSidesAsPlainDecimalNumbers) {
    // Two rows rest on float limits. Near 1.5 neighbouring 32-bit floats lie about 0.00000012
    // apart, so 1.50000001 rounds to 1.5 and is supported. The fraction with sixty zeros is too
    // small for a float to tell from 0, yet it still counts as a number.
    const struct {
        std::string app;
        std::string input;
        bool supported;
    } cases[] = {
        {"1.5", "0", true},
        {"1.5", "1.5", true},
        {"1.5", "1,4", true},  // stored by a comma-decimal device
        {"1.5", "1.6", false},
        {"1.5", "", false},
        {"1.5", "abc", false},
        {"1.5", "1.50", true},
        {"1.5", ".5", true},
        {"1.5", "2.", false},
        {"1.5", "1.", true},
        {"1.5", ".", false},
        {"1.5", "1,000", true},  // the comma is a point, not a group separator
        {"1.5", "1.2.3", false},
        {"1.5", "1,2.3", false},
        {"1.5", "+1", false},
        {"1.5", "-1", false},
        {"1.5", " 1", false},
        {"1.5", "1 ", false},
        {"1.5", "1e0", false},
        {"1.5", "0x1", false},
        {"1.5", "inf", false},
        {"1.5", "nan", false},
        {"1.5", "1\xd9\xa1", false},  // a digit of another script
        {"1.5", "1.50000001", true},  // equal as 32-bit floats
        {"1.5", std::string(60, '9'), false},
        {"1.5", "0." + std::string(60, '0') + "1", true},
        {"1.9", "1.10", true},  // decimal numbers, not version components
        {"1.10", "1.9", false},
        {"1.10", "1.1", true},
        {"2", "1.99", true},
        {"1,5", "1.5", true},
        {"1.2.3", "0", false},  // a three-part build version supports nothing
        {"", "0", false},
        {"v1.5", "0", false},
    };
    for (const auto& c : cases) {
        SetAppVersion(c.app);
        EXPECT_EQ(App::IsAppVersionBiggerEqual(c.input), c.supported)
            << "app " << c.app << ", input \"" << c.input << "\"";
    }
}

using engine::RuntimePlatform;

class AppTest : public ::testing::Test {
  protected:
    AppTest() {
        auto desktop = std::make_unique<device::DesktopMicrophonePermission>();
        // The raw pointer has to be taken before the move, which leaves desktop empty. The tests
        // steer the permission through it but do not own it.
        permission = desktop.get();
        device::MicrophonePermission::SetCurrent(std::move(desktop));
    }
    // Runs before the members are destroyed, so the scene still exists when the permission is
    // taken out of the shared slot.
    ~AppTest() override { device::MicrophonePermission::SetCurrent(nullptr); }

    // Adding the component already wakes it, while its start waits for the next frame.
    App* MakeApp() { return scene.CreateObject("App")->AddComponent<App>(); }
    // Asks with a callback that counts its calls.
    void Ask(App* app) {
        // The count says only that an answer came. Whether it was yes or no has to be read from
        // "mic".
        app->RequestMicPermision([this] { ++answers; });
    }

    testing_support::TestScene scene;
    testing_support::TempDataPath data;
    device::DesktopMicrophonePermission* permission = nullptr;
    int answers = 0;
};

TEST_F(AppTest, WakesEveryPanelWhenMadeAndAsksForSixtyFramesWhenStarted) {
    UIView* hidden = testing_support::MakePanel(scene.Scene(), "Inactive", false);
    UIView* shown = testing_support::MakePanel(scene.Scene(), "Active");
    App* app = MakeApp();
    EXPECT_EQ(App::Instance(), app);
    // No frame has run yet, so the waking happened inside MakeApp. Being active in the hierarchy
    // is separate from the view being shown, which stays off.
    EXPECT_TRUE(hidden->GetObject()->ActiveInHierarchy());
    EXPECT_TRUE(shown->GetObject()->ActiveInHierarchy());
    EXPECT_FALSE(hidden->IsViewActive()) << "woken panels start hidden";
    EXPECT_EQ(engine::Application::TargetFrameRate(), -1);
    scene.RunFrames(1);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 60);
}

TEST_F(AppTest, AndroidAsksForTheRuntimePermissionAndKeepsTheAnswer) {
    engine::Application::SetPlatform(RuntimePlatform::Android);
    App* app = MakeApp();
    permission->SetGrants(false);
    Ask(app);
    EXPECT_EQ(answers, 0) << "the answer comes later";
    scene.RunFrames(1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(engine::Preferences::GetString("mic"), "false");

    permission->SetGrants(true);
    Ask(app);  // a denial is asked again
    scene.RunFrames(1);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(engine::Preferences::GetString("mic"), "true");

    // No frame runs before the count is checked, so a granted permission calls back inside the
    // request itself.
    Ask(app);  // granted: no question any more
    EXPECT_EQ(answers, 3);
    // Three requests leave two questions, because the third found the permission granted.
    EXPECT_EQ(permission->Asked(),
              (std::vector<std::string>(2, "android.permission.RECORD_AUDIO")));
    // Drops the values held in memory, so the next read has to come from what was saved.
    engine::Preferences::Unload();
    EXPECT_EQ(engine::Preferences::GetString("mic"), "true") << "saved";
}

TEST_F(AppTest, IosWaitsForTheAuthorisationAndStoresWhatIsInForceThen) {
    engine::Application::SetPlatform(RuntimePlatform::IPhonePlayer);
    App* app = MakeApp();
    scene.RunFrames(1);
    permission->SetHoldAnswers(true);
    Ask(app);
    // Passing frames alone must not end the wait; only AnswerPending does.
    scene.RunFrames(5);
    EXPECT_EQ(answers, 0) << "the question is still open";
    EXPECT_FALSE(engine::Preferences::HasKey("mic"));
    permission->AnswerPending();
    scene.RunFrames(2);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(engine::Preferences::GetString("mic"), "true");

    // Authorised in the device's settings while "mic" says no: no question.
    engine::Preferences::SetString("mic", "false");
    // The authorisation outweighs the stored "false": the callback runs at once, "mic" is
    // rewritten, and the number of questions stays at one.
    permission->SetAuthorized(true);
    Ask(app);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(permission->Asked().size(), 1u);
    EXPECT_EQ(engine::Preferences::GetString("mic"), "true");
}

TEST_F(AppTest, AnAnswerArrivingAfterTheAppIsGoneIsDropped) {
    engine::Application::SetPlatform(RuntimePlatform::Android);
    App* app = MakeApp();
    permission->SetHoldAnswers(true);
    Ask(app);
    engine::Destroy(app->GetObject());
    // Lets the destruction take effect before the held answer is released. The fixture outlives
    // the app, so a wrongly delivered answer would show as a count of 1.
    scene.RunFrames(1);
    permission->AnswerPending();
    scene.RunFrames(1);
    EXPECT_EQ(answers, 0);
}

// No platform is set here, and the question asked is "microphone" instead of the Android
// permission name.
TEST_F(AppTest, TheDesktopAsksItsMicrophonePermissionAndCallsBackEitherWay) {
    App* app = MakeApp();
    permission->SetGrants(false);
    Ask(app);
    EXPECT_EQ(answers, 0) << "the answer comes later";
    scene.RunFrames(1);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(engine::Preferences::GetString("mic"), "false");

    permission->SetGrants(true);
    Ask(app);
    scene.RunFrames(1);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(engine::Preferences::GetString("mic"), "true");
    EXPECT_TRUE(permission->IsAuthorized());
    EXPECT_EQ(permission->Asked(), (std::vector<std::string>(2, "microphone")));
}

TEST_F(AppTest, OpensTheStorePageOfThePlatform) {
    auto settings = engine::Settings::Current();
    settings.identifier = "app.example";
    settings.iosStoreId = "42";
    settings.iosStorePageBase = "https://store.example/app/id";
    engine::Settings::Set(settings);
    App* app = MakeApp();
    const struct {
        RuntimePlatform platform;
        std::vector<std::string> opened;
    } cases[] = {
        {RuntimePlatform::Android, {"market://details?id=app.example"}},
        {RuntimePlatform::IPhonePlayer, {"https://store.example/app/id42"}},
        {RuntimePlatform::Other, {}},
    };
    // One App serves all the cases, so the platform must be looked up at each call. The iOS page
    // is the base with the store id appended, "…/id" and "42" giving "…/id42". Opened addresses
    // pile up, hence the clearing.
    for (const auto& c : cases) {
        engine::Application::ClearOpenedUrls();
        engine::Application::SetPlatform(c.platform);
        app->OpenAppStore();
        EXPECT_EQ(engine::Application::OpenedUrls(), c.opened);
    }
}

}  // namespace
}  // namespace quillora
