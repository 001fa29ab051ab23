#pragma once
// The desktop's social login: there is no social network app here, so a login
// asks our backend's development identity provider for an access token, which
// the backend's credential sign-in then accepts. The account is the one the
// caller names (the socialAccount setting, or SetAccount); otherwise the
// consent step asks the user, as a real login page would, suggesting this
// device's own identity. It never hides the app: the consent page is a panel
// of the app's window.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/social/social_login_service.h"

namespace social {

class DevIdentityLogin : public SocialLoginService,
                         public std::enable_shared_from_this<DevIdentityLogin> {
  public:
    DevIdentityLogin();
    ~DevIdentityLogin() override;

    void Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChanged) override;
    bool IsInitialized() const override { return _initialized; }
    // Nobody to report to on the desktop.
    void ActivateApp() override {}
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  LoginCallback callback) override;
    std::optional<AccessToken> CurrentAccessToken() const override { return _token; }

    // Test hook: signs in as `account` instead of the settings' account; "" cancels.
    void SetAccount(std::string account) { _account = std::move(account); }

    // The consent step: `answer` takes the account to continue as, or nothing
    // when the user backs out (the login is then cancelled). Main thread.
    using ConsentAnswer = std::function<void(std::optional<std::string> account)>;
    using ConsentPrompt = std::function<void(const std::string& suggested, ConsentAnswer answer)>;
    // Asked at each login no caller named an account for; without a prompt
    // the login continues as DeviceAccount().
    void SetConsentPrompt(ConsentPrompt prompt) { _consent = std::move(prompt); }

    // This device's own identity on the provider: "dev-" and eight hex digits,
    // made at its first use and kept in the preferences, so that installs do
    // not share one account (a deletion after a re-sign-in would delete it for all).
    static std::string DeviceAccount();

  private:
    void LogInAs(const std::string& account, std::vector<std::string> permissions,
                 LoginCallback callback);
    static void Deliver(std::weak_ptr<DevIdentityLogin> weak, LoginResult result,
                        LoginCallback callback);

    bool _initialized = false;
    std::optional<AccessToken> _token;
    std::optional<std::string> _account;
    ConsentPrompt _consent;
};

}  // namespace social
