#pragma once
// The response shapes of the protocol's sections, in one place so that every
// API answers an error the same way.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace server {

void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body);
void ReplyJson(httplib::Response& res, int status, const nlohmann::ordered_json& body);

// {"error":{"code":<status>,"message":"<message>"}}; the message defaults to the status's reason.
void ReplyPlainError(httplib::Response& res, int status, std::string_view message = {});

// Accounts, links and key checks: {"error":{"code":400,"message":"CODE[ :
// detail]","errors":[...]}}.
void ReplyApiError(httplib::Response& res, std::string_view code, std::string_view detail = {});

// The JSON tree's errors: {"error" : "<text>"}, spaced as the protocol writes them.
void ReplyTreeError(httplib::Response& res, int status, std::string_view text);

// Push messages: {"error":{"code":<status>,"message":"<message>","status":"<STATUS>"}}.
void ReplyStatusError(httplib::Response& res, int status, std::string_view statusName,
                      std::string_view message);

}  // namespace server
