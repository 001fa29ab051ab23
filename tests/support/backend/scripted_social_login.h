#pragma once
// The social network's login SDK for unit tests: initialisation and logins
// end when the test says, with the result it chooses.
//
//     testing_support::ScriptedSocial social;   // installed until it goes
//     ... the code under test calls social::SocialLogin::LogInWithReadPermissions ...
//     social->AnswerToken("fb-token");          // or AnswerCancelled(), AnswerError("...")
//
// Answers arrive through the main-thread queue, as from the real SDK.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/social/social_login_service.h"

namespace testing_support {

class ScriptedSocialLogin : public social::SocialLoginService {
  public:
    void Init(InitCallback onInitComplete, VisibilityCallback onVisibilityChanged) override;
    bool IsInitialized() const override { return _initialized; }
    void ActivateApp() override { ++_activations; }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  LoginCallback callback) override;
    std::optional<social::AccessToken> CurrentAccessToken() const override { return _token; }

    // Whether Init succeeds (default) and whether the SDK starts initialised.
    void SetInitSucceeds(bool succeeds) { _initSucceeds = succeeds; }
    void SetInitialized(bool initialized) { _initialized = initialized; }
    int InitCalls() const { return _initCalls; }
    int Activations() const { return _activations; }
    // The SDK's own screens hide (false) or show (true) the app.
    void SetAppShown(bool shown);

    // The permissions of every login asked for, in order.
    const std::vector<std::vector<std::string>>& Logins() const { return _logins; }
    std::size_t PendingLogins() const { return _pending.size(); }
    // Each answers the oldest pending login.
    void AnswerToken(std::string token);
    void AnswerCancelled();
    void AnswerError(std::string error);
    void Answer(social::LoginResult result);

  private:
    bool _initSucceeds = true;
    bool _initialized = false;
    int _initCalls = 0;
    int _activations = 0;
    VisibilityCallback _visibility;
    std::optional<social::AccessToken> _token;
    std::vector<std::vector<std::string>> _logins;
    std::deque<LoginCallback> _pending;
};

// Installs a fresh ScriptedSocialLogin as social::SocialLogin's service for its lifetime.
class ScriptedSocial {
  public:
    ScriptedSocial();
    ~ScriptedSocial();
    ScriptedSocial(const ScriptedSocial&) = delete;
    ScriptedSocial& operator=(const ScriptedSocial&) = delete;

    ScriptedSocialLogin* operator->() const { return _service.get(); }

  private:
    std::shared_ptr<ScriptedSocialLogin> _service;
};

}  // namespace testing_support
