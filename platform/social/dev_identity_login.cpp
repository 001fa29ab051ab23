/*
 * Logs a user in at an identity provider over HTTP and hands the result to a callback through the
 * main-thread queue. The account is settled first, from a preset name, the settings, a consent
 * callback or a stored device account; then it is posted to the provider, and the response is
 * turned into a token or an error text. The asynchronous steps hold only a weak pointer, so the
 * object must be owned by a shared_ptr, and callbacks still pending when it is destroyed are
 * dropped.
 */
#include "platform/social/dev_identity_login.h"
#include "protocol/outside_json.h"

#include <fmt/format.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <random>
#include <utility>

#include "platform/backend/rest/endpoints.h"
#include "platform/backend/rest/http_transport.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/preferences.h"
#include "platform/engine/settings.h"

namespace social {
namespace {

constexpr const char* kDeviceAccountKey = "socialDevAccount";

// What a user who closes the login page gets.
LoginResult Cancelled() {
    LoginResult cancelled;
    cancelled.cancelled = true;
    return cancelled;
}

LoginResult Failed(std::string error) {
    LoginResult result;
    result.error = std::move(error);
    return result;
}

// The provider's answer; the body itself is the raw result, as the network's SDK hands over.
LoginResult ResultOf(const backend::HttpResponse& response) {
    if (response.status == 0)
        return Failed("The identity provider could not be reached (" + response.error + ")");
    // Parsed before the status is checked, because a refusal can carry its reason in the body.
    auto json = protocol::ParseJson(response.body);
    if (!response.Ok()) {
        std::string message = "HTTP status " + std::to_string(response.status);
        // dump accepts an error of any JSON type; a plain string keeps its quotes.
        if (json.is_object() && json.contains("error")) message = json["error"].dump();
        return Failed("The identity provider refused the login: " + message);
    }
    if (!json.is_object() || !json.contains("access_token") || !json["access_token"].is_string()) {
        return Failed("The identity provider answered without an access token");
    }
    LoginResult result;
    result.rawResult = response.body;
    AccessToken token;
    token.tokenString = json["access_token"].get<std::string>();
    // The user id and the granted permissions are optional and stay empty when absent; only the
    // token is required.
    token.userId = json.value("user_id", "");
    token.permissions = json.value("granted", std::vector<std::string>{});
    result.accessToken = std::move(token);
    return result;
}

}  // namespace

DevIdentityLogin::DevIdentityLogin() = default;
DevIdentityLogin::~DevIdentityLogin() = default;

void DevIdentityLogin::Init(InitCallback onInitComplete, VisibilityCallback) {
    engine::MainThreadQueue::Instance().Post(
        [weak = weak_from_this(), done = std::move(onInitComplete)] {
            auto self = weak.lock();
            if (!self) return;
            // Set before the callback runs, so the callback already finds the object initialized.
            self->_initialized = true;
            if (done) done();
        });
}

// Made once and then kept in the preferences, so later logins on this device use the same account.
// The number is padded to eight hex digits: 255 gives dev-000000ff.
std::string DevIdentityLogin::DeviceAccount() {
    std::string account = engine::Preferences::GetString(kDeviceAccountKey);
    if (!account.empty()) return account;
    std::random_device random;
    account = fmt::format("dev-{:08x}", std::uniform_int_distribution<std::uint32_t>()(random));
    engine::Preferences::SetString(kDeviceAccountKey, account);
    engine::Preferences::Save();
    return account;
}

void DevIdentityLogin::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                LoginCallback callback) {
    // An account that is set but empty stands for a user who cancels; an unset one falls through
    // to the settings.
    if (_account && _account->empty()) {
        Deliver(weak_from_this(), Cancelled(), std::move(callback));
        return;
    }
    // A preset account wins over the one in the settings. With a name from either, or with no
    // consent callback, nobody is asked.
    const std::string named = _account.value_or(engine::Settings::Current().socialAccount);
    if (!named.empty() || !_consent) {
        LogInAs(named.empty() ? DeviceAccount() : named, std::move(permissions),
                std::move(callback));
        return;
    }
    // The answer may come after this object is gone, hence the weak pointer. No account or an
    // empty one counts as a cancelled login.
    _consent(DeviceAccount(), [weak = weak_from_this(), permissions = std::move(permissions),
                               callback = std::move(callback)](std::optional<std::string> account) {
        auto self = weak.lock();
        if (!self) return;
        if (!account || account->empty()) {
            Deliver(weak, Cancelled(), callback);
            return;
        }
        self->LogInAs(*account, permissions, callback);
    });
}

void DevIdentityLogin::LogInAs(const std::string& account, std::vector<std::string> permissions,
                               LoginCallback callback) {
    const auto& settings = engine::Settings::Current();
    auto endpoints = backend::Endpoints::FromSettings(settings);
    // Reported through the callback like any other failure, so the caller has one path for errors.
    if (endpoints.social.empty()) {
        Deliver(weak_from_this(), Failed("No identity provider is configured"),
                std::move(callback));
        return;
    }
    backend::HttpRequest request;
    request.method = "POST";
    request.url = endpoints.social + "/v1/login";
    request.headers = {{"Content-Type", "application/json"}};
    request.body = nlohmann::json{
        {"app_id", settings.socialAppId},
        {"account", account},
        {"permissions",
         permissions}}.dump();
    // The handler doesn't touch the object; Deliver locks the weak pointer later, inside the
    // queued task.
    backend::SendHttp(std::move(request),
                      [weak = weak_from_this(), callback](const backend::HttpResponse& response) {
                          Deliver(weak, ResultOf(response), callback);
                      });
}

// Always through the queue, as the network's SDK answers after its dialog.
void DevIdentityLogin::Deliver(std::weak_ptr<DevIdentityLogin> weak, LoginResult result,
                               LoginCallback callback) {
    engine::MainThreadQueue::Instance().Post(
        [weak = std::move(weak), result = std::move(result), callback = std::move(callback)] {
            auto self = weak.lock();
            if (!self) return;
            // Stored before the callback, which can then rely on it. A failed or cancelled login
            // leaves an earlier token in place.
            if (result.accessToken) self->_token = result.accessToken;
            if (callback) callback(result);
        });
}

}  // namespace social
