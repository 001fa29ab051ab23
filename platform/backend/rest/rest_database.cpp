/*
 * Reads and writes nodes of a JSON tree over HTTP. Each operation ends in Send, which builds the
 * node's address, waits for an ID token from the shared RestAuth and only then makes the request.
 * Writes drop the answer's body, while a read parses it into a snapshot. When getting the token
 * fails, Then passes that failure on and no request is sent.
 */
#include "platform/backend/rest/rest_database.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/rest/rest_auth.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "protocol/percent_encoding.h"

namespace backend {

RestDatabase::RestDatabase(std::shared_ptr<const Endpoints> endpoints,
                           std::shared_ptr<RestAuth> auth)
    : _endpoints(std::move(endpoints)), _auth(std::move(auth)) {}

Task<HttpResponse> RestDatabase::Send(const std::string& path, HttpRequest request) {
    // Keys are checked already; each is encoded on its own so "/" stays a separator.
    std::string address = _endpoints->database + "/";
    // "users/a b" becomes "users/a%20b" before ".json" is added; an empty path addresses the root
    // as "/.json".
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = std::min(path.find('/', start), path.size());
        if (start > 0) address += '/';
        address += protocol::PercentEncode(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    address += ".json";
    if (request.method != "GET") address += "?print=silent";
    return Then<HttpResponse>(
        _auth->FreshIdToken(), [address, request = std::move(request)](const std::string& token) {
            // The lambda is not mutable, so its captured request is const; the address and token
            // go into a copy.
            auto call = request;
            call.url = address;
            // A write already carries "?print=silent", so its token follows as "&auth="; a read
            // starts the query with "?auth=". With nobody signed in, no credential is added.
            if (!token.empty()) {
                call.url += (call.url.find('?') == std::string::npos ? "?auth=" : "&auth=") +
                            protocol::PercentEncode(token);
            }
            return Call(std::move(call), ServiceFailure);
        });
}

Task<DataSnapshot> RestDatabase::GetValueAsync(const std::string& path) {
    // "users/42/name" gives the key "name"; a path without "/" is its own key.
    std::string key = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    return Then<DataSnapshot>(Send(path, {}), [key](const HttpResponse& response) {
        try {
            return DataSnapshot::FromJson(key, response.body);
        } catch (const std::invalid_argument&) {
            throw Exception("The database answered with something not JSON");
        }
    });
}

Task<void> RestDatabase::Write(const std::string& path, std::string method, std::string body) {
    HttpRequest request;
    request.method = std::move(method);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = std::move(body);
    return Then<void>(Send(path, std::move(request)), [](const HttpResponse&) {});
}

Task<void> RestDatabase::SetValueAsync(const std::string& path, const std::string& text) {
    // The text is stored as a quoted JSON string, so "5" stays text; SetRawJsonValueAsync sends
    // its argument unquoted.
    return Write(
        path, "PUT",
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Task<void> RestDatabase::SetRawJsonValueAsync(const std::string& path, const std::string& json) {
    return Write(path, "PUT", json);
}

Task<void> RestDatabase::RemoveValueAsync(const std::string& path) {
    return Write(path, "DELETE", {});
}

}  // namespace backend
