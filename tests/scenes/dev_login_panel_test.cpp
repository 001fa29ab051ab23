// The development login's page, against a loopback identity provider that
// records which account each login asked for.
#include "scenes/dev_login_panel.h"

#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/settings.h"
#include "platform/engine/ui/rect_transform.h"
#include "platform/social/social_login.h"
#include "quillora/ui/ui_view.h"
#include "scenes/main_scene.h"
#include "tests/support/temp_data_path.h"
#include "tests/support/test_scene.h"
#include "tests/support/web_test_support.h"

namespace quillora::scenes {
namespace {

// Runs the development login from request to result against a loopback server that notes the
// account named in each request. The constructor starts the server before its address goes into
// the settings, installs the login service, then builds the page on a fresh canvas. A test calls
// LogIn(), answers through Consent() unless the settings name an account, and waits for the
// callback to add to results. The settings and the service are process-wide, so the destructor
// puts both back.
class DevLoginPanelTest : public ::testing::Test {
  protected:
    DevLoginPanelTest() {
        provider.Routes().Post("/dev/social/v1/login", [this](const httplib::Request& request,
                                                              httplib::Response& reply) {
            // Shares the mutex with Accounts(), so a test cannot read the list while a request is
            // being appended.
            std::lock_guard lock(_mutex);
            _accounts.push_back(nlohmann::json::parse(request.body)["account"]);
            reply.set_content(R"({"access_token":"t","user_id":"f1"})", "application/json");
        });
        provider.Start();
        // Edits a copy, leaving _previous untouched for the destructor to restore.
        auto settings = _previous;
        settings.backend.socialUrl = provider.Url("/dev/social");
        settings.socialAccount = "";
        engine::Settings::Set(settings);
        social::SocialLogin::SetService(login);
        auto* root = scene.CreateObject("Canvas");
        engine::RectTransform::Ensure(root);
        root->AddComponent<engine::Canvas>();
        BuildDevLogin(root);
        // The canvas is new, so its first child is what BuildDevLogin has just added.
        page = root->GetTransform()->GetChild(0)->GetObject();
        scene.RunFrames(1);
    }
    ~DevLoginPanelTest() override {
        social::SocialLogin::SetService(nullptr);
        engine::Settings::Set(_previous);
    }

    // Starts a login; the results arrive in `results`.
    void LogIn() {
        social::SocialLogin::LogInWithReadPermissions(
            {"public_profile", "email"},
            [this](const social::LoginResult& result) { results.push_back(result); });
        // Runs one frame and does not wait for a result, so a test can look at the page before
        // answering it.
        scene.RunFrames(1);
    }
    // The count is a running total, as results is not emptied between logins: a test's third login
    // waits for 3. A failed assertion here leaves this helper but not the calling test.
    void WaitForResults(std::size_t count) {
        ASSERT_GE(testing_support::RunFramesUntil([&] { return results.size() >= count; }), 0);
    }
    std::vector<std::string> Accounts() {
        std::lock_guard lock(_mutex);
        return _accounts;
    }
    bool Shown() const { return page->GetComponent<UIView>()->IsViewActive(); }
    engine::InputField* Name() const {
        return page->FindChild("Name")->GetComponent<engine::InputField>();
    }
    std::string ContinueLabel() const {
        return page->FindChild("Continue/Label")->GetComponent<engine::Text>()->GetText();
    }
    DevLoginConsent* Consent() const { return page->GetComponent<DevLoginConsent>(); }

    testing_support::TestScene scene;
    testing_support::TempDataPath device;
    testing_support::LoopbackServer provider;
    std::shared_ptr<social::DevIdentityLogin> login = std::make_shared<social::DevIdentityLogin>();
    engine::Object* page = nullptr;
    std::vector<social::LoginResult> results;

  private:
    // Initialised before the constructor body runs, so it holds the settings from before the
    // loopback address is set.
    engine::Settings _previous = engine::Settings::Current();
    std::mutex _mutex;
    std::vector<std::string> _accounts;
};

TEST_F(DevLoginPanelTest, ThePageAsksWhoToContinueAsSuggestingThisDevicesOwnIdentity) {
    EXPECT_EQ(FacebookButtonLabel(), "Facebook (development login)");
    LogIn();
    const std::string own = social::DevIdentityLogin::DeviceAccount();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Name()->GetText(), own);
    EXPECT_EQ(ContinueLabel(), "Continue as " + own);
    Consent()->Continue();
    WaitForResults(1);
    scene.RunFrames(60);  // it slides out
    EXPECT_FALSE(Shown());

    LogIn();
    Name()->SetText("Ann Example");
    // No frame runs after SetText, so the label has to follow the name at once.
    EXPECT_EQ(ContinueLabel(), "Continue as Ann Example");
    Consent()->Continue();
    WaitForResults(2);

    LogIn();
    Consent()->Cancel();
    WaitForResults(3);

    // Three logins gave three results but two requests, since the cancelled one did not reach the
    // provider.
    EXPECT_EQ(Accounts(), (std::vector<std::string>{own, "Ann Example"}));
    ASSERT_TRUE(results[0].accessToken);
    EXPECT_TRUE(results[2].cancelled) << "backing out asks nobody";
}

TEST_F(DevLoginPanelTest, EachDeviceHasItsOwnIdentityAndANamedAccountSkipsThePage) {
    const std::string first = social::DevIdentityLogin::DeviceAccount();
    std::string second;
    {
        // Another data path plays a second device until this block ends; the check after Unload()
        // needs the fixture's own path in force again.
        testing_support::TempDataPath otherDevice;
        second = social::DevIdentityLogin::DeviceAccount();
    }
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind("dev-", 0), 0u);
    // The prefix takes 4 of the 12 characters, which leaves 8 to tell devices apart.
    EXPECT_EQ(first.size(), 12u);
    engine::Preferences::Unload();
    EXPECT_EQ(social::DevIdentityLogin::DeviceAccount(), first) << "kept across starts";

    // Starts from the current settings, not _previous, to keep the loopback address.
    auto settings = engine::Settings::Current();
    settings.socialAccount = "scripted";
    engine::Settings::Set(settings);
    LogIn();
    EXPECT_FALSE(Shown());
    // The result arrives without a call to Continue().
    WaitForResults(1);
    EXPECT_EQ(Accounts(), std::vector<std::string>{"scripted"});
}

}  // namespace
}  // namespace quillora::scenes
