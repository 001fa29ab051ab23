/*
 * Keeps the callback of a login waiting until the test answers it, then delivers the result
 * through the main-thread queue, so the caller hears of it at a later drain and not inside the
 * answering call. The token, cancel and error answers each build a result and share Answer, which
 * serves the oldest waiting login first.
 */
#include "tests/support/backend/scripted_social_login.h"

#include <gtest/gtest.h>

#include "platform/engine/main_thread_queue.h"
#include "platform/social/social_login.h"

namespace testing_support {

void ScriptedSocialLogin::Init(InitCallback onInitComplete,
                               VisibilityCallback onVisibilityChanged) {
    ++_initCalls;
    _visibility = std::move(onVisibilityChanged);
    engine::MainThreadQueue::Instance().Post([this, done = std::move(onInitComplete)] {
        // Set in the queued step, so IsInitialized keeps its old value until the drain, and
        // SetInitSucceeds still counts when called between Init and that drain.
        _initialized = _initSucceeds;
        if (done) done();
    });
}

void ScriptedSocialLogin::SetAppShown(bool shown) {
    if (_visibility) _visibility(shown);
}

void ScriptedSocialLogin::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                   LoginCallback callback) {
    _logins.push_back(std::move(permissions));
    _pending.push_back(std::move(callback));
}

void ScriptedSocialLogin::AnswerToken(std::string token) {
    social::LoginResult result;
    result.rawResult = R"({"access_token":")" + token + R"("})";
    result.accessToken = social::AccessToken{std::move(token), "social-user", _logins.back()};
    Answer(std::move(result));
}

void ScriptedSocialLogin::AnswerCancelled() {
    social::LoginResult result;
    result.cancelled = true;
    Answer(std::move(result));
}

void ScriptedSocialLogin::AnswerError(std::string error) {
    social::LoginResult result;
    result.error = std::move(error);
    Answer(std::move(result));
}

void ScriptedSocialLogin::Answer(social::LoginResult result) {
    if (_pending.empty()) {
        ADD_FAILURE() << "no social login is waiting for an answer";
        return;
    }
    auto callback = std::move(_pending.front());
    _pending.pop_front();
    // The token is current as soon as the test answers, before the callback has run. A cancelled
    // or failed login leaves an earlier token in place.
    if (result.accessToken) _token = result.accessToken;
    engine::MainThreadQueue::Instance().Post(
        [callback = std::move(callback), result = std::move(result)] {
            if (callback) callback(result);
        });
}

ScriptedSocial::ScriptedSocial() : _service(std::make_shared<ScriptedSocialLogin>()) {
    social::SocialLogin::SetService(_service);
}

ScriptedSocial::~ScriptedSocial() {
    social::SocialLogin::SetService(nullptr);
}

}  // namespace testing_support
