#pragma once
// The social network's login SDK as a service with two implementations: the
// desktop one against the development identity provider, and the scripted
// one of the tests. Main thread; callbacks run on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/login_result.h"

namespace social {

class SocialLoginService {
  public:
    using InitCallback = std::function<void()>;
    // Called with false when the SDK's own screens hide the app, true when it shows again.
    using VisibilityCallback = std::function<void(bool isShown)>;
    using LoginCallback = std::function<void(const LoginResult&)>;

    virtual ~SocialLoginService() = default;

    // `onInitComplete` runs once initialisation has ended, successful or not.
    virtual void Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChanged) = 0;
    virtual bool IsInitialized() const = 0;
    // Reports that the app was opened, for the network's app statistics.
    virtual void ActivateApp() = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          LoginCallback callback) = 0;
    // The token of the last successful login; none before one.
    virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
};

}  // namespace social
