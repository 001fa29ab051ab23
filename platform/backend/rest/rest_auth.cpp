/*
 * Signs users in over REST and keeps a single session: the user, a short-lived ID token with its
 * expiry, and the refresh token that renews it. The sign-in methods go through SignIn to Adopt,
 * which installs the session, while RestoreSession brings back a saved one. UserCall gets its
 * token from FreshIdToken, and AdoptUpdate merges changed account data into the session. These
 * fields are guarded by _mutex, which methods ending in Locked expect to be held. It is released
 * during requests, so renewals and updates check that the session is still theirs before they
 * change it.
 */
#include "platform/backend/rest/rest_auth.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/auth_error.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "platform/backend/rest/rest_user.h"
#include "platform/backend/service_exception.h"
#include "protocol/percent_encoding.h"

namespace backend {
namespace {

// A token is renewed this long before it runs out, so a request never
// reaches the service with one that expires on the way.
constexpr std::chrono::seconds kRenewMargin{60};

// The service sends the lifetime as text: "1800" gives half an hour. A missing or unreadable value
// counts as 3600 seconds.
std::chrono::seconds Lifetime(const nlohmann::json& json, const char* name) {
    std::string text = TextField(json, name);
    long seconds = 3600;
    try {
        if (!text.empty()) seconds = std::stol(text);
    } catch (const std::exception&) {
    }
    return std::chrono::seconds(seconds);
}

ServiceException NoSignedInUser() {
    return {static_cast<int>(AuthError::NoSignedInUser), AuthErrorText(AuthError::NoSignedInUser)};
}

// Looks at the first inner exception only. An empty list or another kind of exception gives false,
// which FreshIdToken takes as a refusal.
bool IsNetworkFailure(const AggregateException& error) {
    const auto& inner = error.InnerExceptions();
    auto* service = inner.empty() ? nullptr : dynamic_cast<const ServiceException*>(inner[0].get());
    return service && service->ErrorCode() == static_cast<int>(AuthError::NetworkRequestFailed);
}

}  // namespace

RestAuth::RestAuth(std::shared_ptr<const Endpoints> endpoints, std::filesystem::path sessionFile)
    : _endpoints(std::move(endpoints)), _sessionFile(std::move(sessionFile)) {}

std::string RestAuth::AccountsUrl(const std::string& call) const {
    return _endpoints->auth + "/v1/accounts:" + call +
           "?key=" + protocol::PercentEncode(_endpoints->apiKey);
}

Task<std::shared_ptr<User>> RestAuth::CreateUserWithEmailAndPasswordAsync(
    const std::string& email, const std::string& password) {
    // The last argument labels the user's provider in the session and is not sent to the service.
    return SignIn("signUp", {{"email", email}, {"password", password}}, "password");
}

Task<std::shared_ptr<User>> RestAuth::SignInWithEmailAndPasswordAsync(const std::string& email,
                                                                      const std::string& password) {
    return SignIn("signInWithPassword", {{"email", email}, {"password", password}}, "password");
}

Task<std::shared_ptr<User>> RestAuth::SignInWithCredentialAsync(const Credential& credential) {
    // This is a form-encoded string inside a JSON body, so both values are escaped; a raw "&" in a
    // token would start a new field.
    std::string postBody = "access_token=" + protocol::PercentEncode(credential.accessToken) +
                           "&providerId=" + protocol::PercentEncode(credential.providerId);
    return SignIn(
        "signInWithIdp",
        {{"postBody", postBody}, {"requestUri", "http://localhost"}, {"returnIdpCredential", true}},
        credential.providerId);
}

Task<std::shared_ptr<User>> RestAuth::SignIn(const std::string& call, const nlohmann::json& body,
                                             std::string providerId) {
    auto request = body;
    request["returnSecureToken"] = true;
    auto answer = CallJson(JsonRequest("POST", AccountsUrl(call), request), AuthFailure);
    // The shared pointer keeps this object alive until the answer arrives. It requires that the
    // object is itself owned by a shared_ptr.
    auto self = std::static_pointer_cast<RestAuth>(shared_from_this());
    return Then<std::shared_ptr<User>>(
        answer, [self, providerId = std::move(providerId)](const nlohmann::json& json) {
            return self->Adopt(json, providerId);
        });
}

std::shared_ptr<User> RestAuth::Adopt(const nlohmann::json& answer, std::string providerId) {
    UserInfo info{TextField(answer, "localId"), TextField(answer, "displayName"),
                  TextField(answer, "email"), std::move(providerId)};
    // Checked before any field changes, so an unusable answer leaves the current session as it
    // was.
    if (info.userId.empty() || TextField(answer, "idToken").empty()) {
        throw ServiceException(static_cast<int>(AuthError::Failure),
                               "The sign-in answer holds no account");
    }
    auto user = std::make_shared<RestUser>(std::static_pointer_cast<RestAuth>(shared_from_this()),
                                           std::move(info));
    {
        std::lock_guard lock(_mutex);
        _user = user;
        _idToken = TextField(answer, "idToken");
        _refreshToken = TextField(answer, "refreshToken");
        _expires = Clock::now() + Lifetime(answer, "expiresIn");
        SaveLocked();
        // Posted with the lock held, so state changes are announced in the order they were made.
        PostStateChanged(user);
    }
    return user;
}

void RestAuth::SignOut() {
    EndSession(nullptr);
}

// A null user ends whichever session is current. Otherwise only the session of that very object
// ends, so an old user object cannot sign out its successor.
void RestAuth::EndSession(const RestUser* user) {
    {
        std::lock_guard lock(_mutex);
        if (user && _user.get() != user) return;
        ClearLocked();
    }
}

// The refresh token identifies the session here: a late refusal of an old token does not end a
// session started since.
void RestAuth::EndSessionOf(const std::string& refreshToken) {
    {
        std::lock_guard lock(_mutex);
        if (!_user || _refreshToken != refreshToken) return;
        ClearLocked();
    }
}

// The caller holds _mutex. The expiry can stay as it is, because FreshIdToken tests for a user
// before it looks at the time.
void RestAuth::ClearLocked() {
    _user.reset();
    _idToken.clear();
    _refreshToken.clear();
    _sessionFile.Forget();
    PostStateChanged(nullptr);
}

// The ID token is not stored, so a restored session has to renew it first. Without a user nothing
// is written. The caller holds _mutex.
void RestAuth::SaveLocked() {
    if (_user) _sessionFile.Save({_user->Info(), _refreshToken});
}

// Cannot be called from the constructor, since shared_from_this needs an existing owner. Without a
// saved session nothing changes.
void RestAuth::RestoreSession() {
    auto saved = _sessionFile.Load();
    if (!saved) return;
    std::lock_guard lock(_mutex);
    _user = std::make_shared<RestUser>(std::static_pointer_cast<RestAuth>(shared_from_this()),
                                       saved->info);
    _refreshToken = saved->refreshToken;
    _idToken.clear();
    _expires = {};  // a new ID token at the first request
    StartSignedIn(_user);
}

// Gives an empty string when nobody is signed in, and otherwise the current token or a renewed
// one. A token valid for 3600 seconds is reused at second 3539 and renewed from second 3540 on.
Task<std::string> RestAuth::FreshIdToken() {
    std::string refreshToken;
    {
        std::lock_guard lock(_mutex);
        if (!_user) return CompletedTask<std::string>("");
        if (Clock::now() + kRenewMargin < _expires) return CompletedTask<std::string>(_idToken);
        // The copy is sent after the lock is released and later shows whether the session is still
        // the one that asked.
        refreshToken = _refreshToken;
    }
    HttpRequest request;
    request.method = "POST";
    request.url =
        _endpoints->secureToken + "/v1/token?key=" + protocol::PercentEncode(_endpoints->apiKey);
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    request.body =
        "grant_type=refresh_token&refresh_token=" + protocol::PercentEncode(refreshToken);
    auto self = std::static_pointer_cast<RestAuth>(shared_from_this());
    TaskCompletionSource<std::string> source;
    OnTaskEnded(CallJson(std::move(request), AuthFailure),
                [self, refreshToken, source](const Task<nlohmann::json>& task) {
                    // The service refused the refresh token (the account is gone or
                    // disabled): the session is over. Without an answer it is kept.
                    if (task.IsFaulted() && !IsNetworkFailure(*task.Exception())) {
                        // The session is ended before the failure is forwarded, so whoever waits
                        // for the token already finds it closed. EndSessionOf takes the mutex
                        // itself, so it must not be held here.
                        self->EndSessionOf(refreshToken);
                    }
                    if (ForwardUnsuccessful(task, source)) return;
                    const auto& answer = task.Result();
                    // This service names its fields with underscores, unlike "idToken" and
                    // "expiresIn" in the sign-in answers.
                    std::string idToken = TextField(answer, "id_token");
                    {
                        std::lock_guard lock(self->_mutex);
                        // A sign-in in between keeps its own tokens.
                        if (self->_refreshToken == refreshToken && !idToken.empty()) {
                            self->_idToken = idToken;
                            // The answer may bring a new refresh token. It replaces the old one
                            // and is saved below, so that the next renewal and the next start use
                            // it.
                            self->_refreshToken = TextField(answer, "refresh_token");
                            self->_expires = Clock::now() + Lifetime(answer, "expires_in");
                            self->SaveLocked();
                        }
                    }
                    // Completed after the lock is released, because code waiting on the task may
                    // call back into this object and take the mutex.
                    source.TrySetResult(idToken);
                });
    return source.GetTask();
}

Task<nlohmann::json> RestAuth::UserCall(const RestUser* user, const std::string& call,
                                        nlohmann::json body) {
    {
        std::lock_guard lock(_mutex);
        // A user object that is no longer the current one fails here, before any request is made.
        if (_user.get() != user)
            return FailedTask<nlohmann::json>(std::make_shared<ServiceException>(NoSignedInUser()));
    }
    auto self = std::static_pointer_cast<RestAuth>(shared_from_this());
    return Then<nlohmann::json>(
        FreshIdToken(), [self, call, body = std::move(body)](const std::string& idToken) mutable {
            // The user may have signed out since the check above; FreshIdToken then gives an empty
            // string.
            if (idToken.empty()) throw NoSignedInUser();
            body["idToken"] = idToken;
            return CallJson(JsonRequest("POST", self->AccountsUrl(call), body), AuthFailure);
        });
}

// Ignored when the user has changed while the call was under way. A field absent from the answer
// keeps its value: with only "displayName" present, the email stays.
void RestAuth::AdoptUpdate(const RestUser* user, const nlohmann::json& answer) {
    std::lock_guard lock(_mutex);
    if (_user.get() != user) return;
    auto info = _user->Info();
    if (answer.contains("email")) info.email = TextField(answer, "email");
    if (answer.contains("displayName")) info.displayName = TextField(answer, "displayName");
    _user->SetInfo(std::move(info));
    // Not every answer carries new tokens. When one does, both tokens and the expiry change
    // together under the lock, so a renewal never sees a mixed set.
    if (!TextField(answer, "idToken").empty()) {
        _idToken = TextField(answer, "idToken");
        _refreshToken = TextField(answer, "refreshToken");
        _expires = Clock::now() + Lifetime(answer, "expiresIn");
    }
    SaveLocked();
}

}  // namespace backend
