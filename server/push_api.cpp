/*
 * Serves the push calls over HTTP and leaves tokens, queueing and waiting to PushHub. A device
 * registers for a token, then holds a stream open under it; a sender posts a message to that
 * token, the hub queues it, and the stream's provider takes it and writes it out as an event.
 * Requests are checked before the hub is asked to store anything, and each refusal is a status
 * error. Streams share one atomic count that caps how many are open.
 */
#include "server/push_api.h"

#include "server/crypto.h"
#include "server/http_replies.h"
#include "server/json_fields.h"
#include "server/request_body.h"

namespace server {
namespace {

// A comment line keeps idle streams open through proxies and shows a vanished
// device within this long.
constexpr std::chrono::seconds kKeepAlive(10);

}  // namespace

// The clock and the hub are kept by reference and must outlive this object.
PushApi::PushApi(std::string projectId, std::string adminKey, const Clock& clock, PushHub& hub)
    : _projectId(std::move(projectId)), _adminKey(std::move(adminKey)), _clock(clock), _hub(hub) {}

// The handlers capture this object, so it must live as long as the server can still call them.
void PushApi::Register(HttpRoutes& server) {
    const std::string prefix = "/fcm.googleapis.com/v1";
    server.Post(prefix + "/devices:register",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { RegisterDevice(req, res, reader); });
    // The token pattern admits the letters, digits, '-' and '_' of the base64url alphabet; a path
    // with other characters does not match this route.
    server.Get(prefix + R"(/devices/([A-Za-z0-9_-]+):stream)",
               [this](const auto& req, auto& res) { Stream(req, res); });
    server.Post(prefix + R"(/projects/([^/]+)/messages:send)",
                [this](const httplib::Request& req, httplib::Response& res,
                       const httplib::ContentReader& reader) { Send(req, res, reader); });
}

void PushApi::RegisterDevice(const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) {
    std::string body;
    auto read = ReadBody(req, reader, kSmallBodyLimit, body);
    auto request = read == BodyRead::Ok ? ParseJsonObject(body) : std::nullopt;
    // An unreadable body, one that is not a JSON object and a missing platform all become an empty
    // string here, so the one check below answers them with 400.
    std::string platform = request ? GetString(*request, "platform").value_or("") : "";
    if (platform != "android" && platform != "ios" && platform != "other") {
        return ReplyStatusError(res, 400, "INVALID_ARGUMENT",
                                "platform must be android, ios or other");
    }
    auto token = _hub.Register(platform, _clock.NowMillis());
    if (!token) return ReplyStatusError(res, 500, "INTERNAL", "cannot register the device");
    ReplyJson(res, 200, nlohmann::json{{"token", *token}});
}

void PushApi::Stream(const httplib::Request& req, httplib::Response& res) {
    std::string token = req.matches[1].str();
    if (!_hub.IsRegistered(token)) {
        return ReplyStatusError(res, 404, "UNREGISTERED", "no such registration token");
    }
    // Counts first and compares afterwards, so two requests racing for the last place cannot both
    // get it. With 64 open, the next one makes it 65, is refused and takes its own count back.
    if (++_openStreams > kMaxOpenStreams) {
        --_openStreams;
        return ReplyStatusError(res, 503, "UNAVAILABLE", "too many open streams");
    }
    res.status = 200;
    res.set_header("Cache-Control", "no-store");
    // The provider is called again and again and may be copied with its std::function, so the flag
    // lives on the heap where every call sees the same one.
    auto opened = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, token, opened](std::size_t, httplib::DataSink& sink) {
            if (!*opened) {
                // Tells the device its stream is live before any message comes.
                *opened = true;
                static constexpr char kOpen[] = ": open\n\n";
                // Leaves out the terminating NUL, which is not part of the event stream.
                return sink.write(kOpen, sizeof kOpen - 1);
            }
            // Blocks this request's thread until a message comes, the hub stops or ten seconds
            // pass. An empty result therefore has two meanings, and Stopped tells the end of the
            // stream from a mere keep-alive.
            auto messages = _hub.Take(token, _clock.NowMillis(), kKeepAlive);
            if (messages.empty() && _hub.Stopped()) {
                sink.done();
                return true;
            }
            std::string events;
            // A blank line ends an event, so a payload must be a single line without raw line
            // breaks. Several waiting messages go out in one write, in the order the hub gave
            // them.
            for (const auto& message : messages) events += "data: " + message.payload + "\n\n";
            if (events.empty()) events = ": keep-alive\n\n";
            return sink.write(events.data(), events.size());
        },
        [this](bool) { --_openStreams; });
}

void PushApi::Send(const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& reader) {
    std::string body;
    auto read = ReadBody(req, reader, kSmallBodyLimit, body);
    if (!HasBearerSecret(req, _adminKey)) {
        return ReplyStatusError(res, 401, "UNAUTHENTICATED", "the admin key is required");
    }
    if (req.matches[1].str() != _projectId) {
        return ReplyStatusError(res, 404, "NOT_FOUND", "no such project");
    }
    auto request = read == BodyRead::Ok ? ParseJsonObject(body) : std::nullopt;
    const auto* message = request ? GetObject(*request, "message") : nullptr;
    auto token = message ? GetString(*message, "token") : std::nullopt;
    if (!token || token->empty()) {
        return ReplyStatusError(res, 400, "INVALID_ARGUMENT", "message.token is required");
    }
    nlohmann::json data = nlohmann::json::object();
    if (message->contains("data")) {
        const auto* given = GetObject(*message, "data");
        if (!given) return ReplyStatusError(res, 400, "INVALID_ARGUMENT", "data must be an object");
        // Only the bytes of keys and values count, not quotes or braces: {"a":"bcd"} counts 4. A
        // total of exactly 4096 still passes.
        std::size_t bytes = 0;
        for (const auto& [key, value] : given->items()) {
            if (!value.is_string()) {
                return ReplyStatusError(res, 400, "INVALID_ARGUMENT",
                                        "data values must be strings");
            }
            bytes += key.size() + value.get_ref<const std::string&>().size();
        }
        if (bytes > kMaxPushDataBytes) {
            return ReplyStatusError(res, 400, "INVALID_ARGUMENT", "data is larger than 4096 bytes");
        }
        data = *given;
    }
    // This random id goes into both the event and the reply, so the two can be matched; it is not
    // the row id the hub orders messages by.
    std::string messageId = RandomDigits(16);
    nlohmann::json event = {{"from", _projectId}, {"data", data}, {"message_id", messageId}};
    switch (_hub.Send(*token, DumpJson(event), _clock.NowMillis())) {
        case SendResult::Sent:
            break;
        case SendResult::Unregistered:
            return ReplyStatusError(res, 404, "UNREGISTERED", "no such registration token");
        case SendResult::Failed:
            return ReplyStatusError(res, 500, "INTERNAL", "cannot queue the message");
    }
    ReplyJson(res, 200,
              nlohmann::json{{"name", "projects/" + _projectId + "/messages/" + messageId}});
}

}  // namespace server
