/*
 * Fills HTTP responses with JSON, mostly errors in the different shapes that different clients
 * expect. Most replies build a JSON value and pass through ReplyJson, which sets the status and
 * content type; ReplyTreeError assembles its text by hand.
 */
#include "server/http_replies.h"

#include "server/json_fields.h"

namespace server {
namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";

const char* Reason(int status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 416:
            return "Range Not Satisfiable";
        case 503:
            return "Service Unavailable";
        default:
            // Other codes from 500 up share one phrase, so 502 also reads "Internal Server Error";
            // the remaining ones read "Error".
            return status >= 500 ? "Internal Server Error" : "Error";
    }
}

}  // namespace

void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_content(DumpJson(body), kJsonType);
}

// The ordered variant keeps the members in the order they were added, where plain nlohmann JSON
// sorts them by name.
void ReplyJson(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
    res.status = status;
    res.set_content(DumpJson(body), kJsonType);
}

void ReplyPlainError(httplib::Response& res, int status, std::string_view message) {
    // An empty message falls back on the standard phrase, so 404 without a message says "Not
    // Found".
    std::string text = message.empty() ? Reason(status) : std::string(message);
    ReplyJson(res, status, nlohmann::json{{"error", {{"code", status}, {"message", text}}}});
}

void ReplyApiError(httplib::Response& res, std::string_view code, std::string_view detail) {
    // The detail goes only into the outer message, as in "CODE : detail"; the entry in the errors
    // list carries the bare code, and the status is 400 for all of them.
    std::string message(code);
    if (!detail.empty()) message += " : " + std::string(detail);
    nlohmann::json error = {
        {"code", 400},
        {"message", message},
        {"errors",
         {{{"message", std::string(code)}, {"reason", "invalid"}, {"domain", "global"}}}}};
    ReplyJson(res, 400, nlohmann::json{{"error", error}});
}

void ReplyTreeError(httplib::Response& res, int status, std::string_view text) {
    res.status = status;
    // Written out by hand for the blank before the colon, which a JSON dump would not produce. The
    // text still goes through DumpJson, so quotes and control characters in it are escaped.
    res.set_content("{\"error\" : " + DumpJson(nlohmann::json(std::string(text))) + "}", kJsonType);
}

void ReplyStatusError(httplib::Response& res, int status, std::string_view statusName,
                      std::string_view message) {
    // The status appears twice, as the number of the response and under "code", beside the
    // symbolic name the caller supplies.
    ReplyJson(res, status,
              nlohmann::json{{"error",
                              {{"code", status},
                               {"message", std::string(message)},
                               {"status", std::string(statusName)}}}});
}

}  // namespace server
