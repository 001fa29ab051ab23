#pragma once
// The desktop's social login: there is no social network app here, so a login
// asks our backend's development identity provider for an access token of
// the account named in the settings (socialAccount), which the backend's
// credential sign-in then accepts. No screens of its own: the app is never hidden.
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

  private:
    static void Deliver(std::weak_ptr<DevIdentityLogin> weak, LoginResult result,
                        LoginCallback callback);

    bool _initialized = false;
    std::optional<AccessToken> _token;
    std::optional<std::string> _account;
};

}  // namespace social
