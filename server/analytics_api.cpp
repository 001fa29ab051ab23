/*
 * Takes batches of events from apps and lists the latest ones for an administrator. Collect checks
 * the key, the app id and the body, then validates the events one by one and hands the store the
 * whole batch at once, so one bad event means none are kept. List asks for a separate admin key
 * and turns stored events back into JSON.
 */
#include "server/analytics_api.h"

#include <cctype>
#include <charconv>

#include "protocol/utf8.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/request_body.h"

namespace server {
namespace {

constexpr std::size_t kMaxNameCharacters = 40;
constexpr std::size_t kMaxParams = 25;
constexpr std::size_t kMaxValueCharacters = 100;
// The error reply in Collect spells out this limit as text, so the two must change together.
constexpr std::size_t kMaxEventsPerRequest = 25;
constexpr std::int64_t kDefaultListLimit = 100;
constexpr std::int64_t kMaxListLimit = 10000;

// 1-40 of letters, digits and "_", a letter first, no reserved prefix.
bool IsValidName(const std::string& name) {
    // The cast matters: isalpha is undefined for negative values, which bytes above 127 become
    // where char is signed. The loop below gets the same effect from its unsigned char variable.
    if (name.empty() || name.size() > kMaxNameCharacters ||
        !std::isalpha(static_cast<unsigned char>(name.front()))) {
        return false;
    }
    for (unsigned char c : name) {
        if (!std::isalnum(c) && c != '_') return false;
    }
    for (const char* reserved : {"firebase_", "google_", "ga_"}) {
        // Searching at position 0 tests the prefix alone: ga_open is refused, while mega_open
        // passes.
        if (name.rfind(reserved, 0) == 0) return false;
    }
    return true;
}

// The problem with one event, or "" when it may be kept.
std::string EventProblem(const nlohmann::json& event) {
    auto name = GetString(event, "name");
    if (!name || !IsValidName(*name)) return "invalid event name";
    // Params may be left out altogether, but a params key that is present has to hold an object.
    if (!event.contains("params")) return "";
    const auto* params = GetObject(event, "params");
    if (!params) return "params of " + *name + " must be an object";
    if (params->size() > kMaxParams) return "too many params in " + *name;
    for (const auto& [key, value] : params->items()) {
        if (!IsValidName(key)) return "invalid param name in " + *name;
        // Numbers and booleans fit whatever their value. Null, arrays and nested objects match no
        // branch and are refused.
        bool fits =
            value.is_number() || value.is_boolean() ||
            (value.is_string() &&
             protocol::Utf8Length(value.get_ref<const std::string&>()) <= kMaxValueCharacters);
        if (!fits) return "invalid value of " + key + " in " + *name;
    }
    return "";
}

}  // namespace

// The clock and the store are held by reference and must outlive this object.
AnalyticsApi::AnalyticsApi(std::string apiKey, std::string adminKey, const Clock& clock,
                           EventStore& events)
    : _apiKey(std::move(apiKey)), _adminKey(std::move(adminKey)), _clock(clock), _events(events) {}

void AnalyticsApi::Register(HttpRoutes& server) {
    server.Post("/mp/collect",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Collect(req, res, reader); });
    server.Get("/v1/analytics/events", [this](const auto& req, auto& res) { List(req, res); });
}

void AnalyticsApi::Collect(const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
    std::string body;
    // The body is read first but its outcome is judged only after the key and the app id, so a
    // wrong key is reported ahead of a body that is too large.
    auto read = ReadBody(req, reader, kSmallBodyLimit, body);
    if (!HasSecretParam(req, "api_secret", _apiKey) && !HasSecretParam(req, "key", _apiKey)) {
        return ReplyApiError(res, "API_KEY_INVALID");
    }
    if (req.get_param_value("firebase_app_id").empty()) {
        return ReplyApiError(res, "INVALID_ARGUMENT", "firebase_app_id is required");
    }
    if (read == BodyRead::TooLarge) return ReplyPlainError(res, 413);
    auto request = read == BodyRead::Ok ? ParseJsonObject(body) : std::nullopt;
    if (!request) return ReplyApiError(res, "INVALID_ARGUMENT", "Invalid JSON payload received.");
    auto instance = GetString(*request, "app_instance_id");
    if (!instance || instance->empty()) {
        return ReplyApiError(res, "INVALID_ARGUMENT", "app_instance_id is required");
    }
    auto found = request->find("events");
    if (found == request->end() || !found->is_array() || found->empty() ||
        found->size() > kMaxEventsPerRequest) {
        return ReplyApiError(res, "INVALID_ARGUMENT", "events must hold 1 to 25 events");
    }
    std::vector<AnalyticsEvent> events;
    for (const auto& event : *found) {
        if (std::string problem = EventProblem(event); !problem.empty()) {
            return ReplyApiError(res, "INVALID_ARGUMENT", problem);
        }
        const auto* params = GetObject(event, "params");
        // The time is the server's, taken for each event, not one sent by the app. EventProblem
        // has already shown that the name is there, so value() cannot throw.
        events.push_back({_clock.NowMillis(), *instance, GetString(event, "name").value(),
                          params ? *params : nlohmann::json::object()});
    }
    if (!_events.Add(events)) return ReplyApiError(res, "INTERNAL_ERROR");
    res.status = 204;
}

void AnalyticsApi::List(const httplib::Request& req, httplib::Response& res) {
    if (!HasBearerSecret(req, _adminKey))
        return ReplyPlainError(res, 401, "the admin key is required");
    std::int64_t limit = kDefaultListLimit;
    if (req.has_param("limit")) {
        std::string text = req.get_param_value("limit");
        // The whole text must be a number: 20x stops before the end and a value beyond 64 bits
        // sets ec, so both get 400. A valid but large limit is lowered instead, 20000 becoming
        // 10000.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), limit);
        if (ec != std::errc() || end != text.data() + text.size() || limit < 1) {
            return ReplyPlainError(res, 400, "limit must be a positive number");
        }
        limit = std::min(limit, kMaxListLimit);
    }
    auto events = _events.Latest(limit);
    if (!events) return ReplyPlainError(res, 500);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& event : *events) {
        list.push_back({{"time", FormatRfc3339(event.time)},
                        {"app_instance_id", event.appInstanceId},
                        {"name", event.name},
                        {"params", event.params}});
    }
    ReplyJson(res, 200, nlohmann::json{{"events", list}});
}

}  // namespace server
