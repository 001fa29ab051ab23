/*
 * Wraps the callback-style HTTP transport in tasks, with JSON parsing chained on through Then, so
 * that a failed request skips the parsing and keeps the exception `failure` made.
 */
#include "platform/backend/rest/rest_call.h"
#include "protocol/outside_json.h"

namespace backend {

Task<HttpResponse> Call(HttpRequest request, FailureOf failure) {
    TaskCompletionSource<HttpResponse> source;
    // The callback holds a copy of `source`, and both copies stand for the same task, so it can
    // complete after this function has returned.
    SendHttp(std::move(request), [source, failure](HttpResponse response) {
        if (response.Ok()) {
            source.TrySetResult(std::move(response));
        } else {
            source.TrySetException(failure(response));
        }
    });
    return source.GetTask();
}

Task<nlohmann::json> CallJson(HttpRequest request, FailureOf failure) {
    return Then<nlohmann::json>(Call(std::move(request), failure), [](const HttpResponse& r) {
        if (r.body.empty()) return nlohmann::json();
        auto json = protocol::ParseJson(r.body);
        // ParseJson reports bad text as a discarded value; Then catches this throw and fails the
        // task with it.
        if (json.is_discarded()) throw Exception("The backend answered with something not JSON");
        return json;
    });
}

std::string TextField(const nlohmann::json& json, const char* name) {
    if (!json.is_object()) return {};
    auto it = json.find(name);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

HttpRequest JsonRequest(std::string method, std::string url, const nlohmann::json& body) {
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.headers = {{"Content-Type", "application/json"}};
    // Text that is not UTF-8 is sent with replacement characters rather than thrown.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return request;
}

}  // namespace backend
