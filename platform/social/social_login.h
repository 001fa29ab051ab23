#pragma once
// The social network's login SDK, reached through static calls like the SDK
// it stands in for. Without an installed service, the desktop one is made on
// first use. Main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/social_login_service.h"

namespace social {

class SocialLogin {
  public:
    static void Init(SocialLoginService::InitCallback onInitComplete,
                     SocialLoginService::VisibilityCallback onVisibilityChanged);
    static bool IsInitialized();
    static void ActivateApp();
    static void LogInWithReadPermissions(std::vector<std::string> permissions,
                                         SocialLoginService::LoginCallback callback);
    static std::optional<AccessToken> CurrentAccessToken();
    // Whether logins go to the development identity provider (the desktop's
    // stand-in) rather than a real network, so screens can say so.
    static bool IsDevelopmentLogin();

    static std::shared_ptr<SocialLoginService> Service();
    // Null goes back to the desktop service at the next use.
    static void SetService(std::shared_ptr<SocialLoginService> service);
};

}  // namespace social
