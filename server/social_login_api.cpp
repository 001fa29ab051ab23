/*
 * Serves the development login as a single POST route. The handler reads a small JSON body, checks
 * it field by field, and only then has the identity store sign the account in and issue the access
 * token. Each failed check replies and returns at once, so the store is reached only with a known
 * app id, a well-formed account name and at least one granted permission. The route's lambda
 * captures this object, which must outlive the server it registers with.
 */
#include "server/social_login_api.h"

#include <algorithm>

#include "protocol/utf8.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/request_body.h"

namespace server {
namespace {

constexpr std::size_t kMaxAccountCharacters = 64;

bool IsKnownPermission(const std::string& permission) {
    return permission == "public_profile" || permission == "email";
}

}  // namespace

SocialLoginApi::SocialLoginApi(std::string appId, const Clock& clock, SocialIdentityStore& store)
    : _appId(std::move(appId)), _clock(clock), _store(store) {}

void SocialLoginApi::Register(HttpRoutes& server) {
    server.Post("/dev/social/v1/login",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Login(req, res, reader); });
}

void SocialLoginApi::Login(const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
    std::string body;
    auto read = ReadBody(req, reader, kSmallBodyLimit, body);
    // A body that is too large, cut short or not a JSON object ends up as nullopt here, so all
    // three get the same 400.
    auto request = read == BodyRead::Ok ? ParseJsonObject(body) : std::nullopt;
    if (!request) return ReplyPlainError(res, 400, "the request must be a JSON object");
    // A missing app_id compares unequal too, so it needs no check of its own.
    if (GetString(*request, "app_id") != _appId) return ReplyPlainError(res, 400, "unknown app_id");
    std::string account = GetString(*request, "account").value_or("");
    // The cast keeps UTF-8 bytes out of the control range: where char is signed, 0xC3 would be -61
    // and pass for less than 0x20.
    bool printable = std::none_of(account.begin(), account.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (account.empty() || protocol::Utf8Length(account) > kMaxAccountCharacters || !printable) {
        return ReplyPlainError(res, 400, "account must be a name of 1 to 64 characters");
    }
    std::vector<std::string> granted;
    auto permissions = request->find("permissions");
    if (permissions != request->end() && permissions->is_array()) {
        for (const auto& permission : *permissions) {
            // Unknown names, repeats and entries that are not strings are skipped without an
            // error; ["email", "email", "x"] grants just email.
            if (permission.is_string() && IsKnownPermission(permission) &&
                std::find(granted.begin(), granted.end(), permission) == granted.end()) {
                granted.push_back(permission);
            }
        }
    }
    if (granted.empty()) granted.push_back("public_profile");
    auto login = _store.Login(_appId, account, granted, _clock.NowMillis());
    if (!login) return ReplyPlainError(res, 500, "cannot sign in");
    nlohmann::json reply = {{"access_token", login->accessToken},
                            {"user_id", login->user.userId},
                            {"name", login->user.name},
                            {"granted", login->user.granted}};
    if (!login->user.email.empty()) reply["email"] = login->user.email;
    ReplyJson(res, 200, reply);
}

}  // namespace server
