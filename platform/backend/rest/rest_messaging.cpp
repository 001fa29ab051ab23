#include "platform/backend/rest/rest_messaging.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/rest/event_stream.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/protocol/percent_encoding.h"

namespace backend {
namespace {

const char* PlatformName() {
    switch (engine::Application::Platform()) {
        case engine::RuntimePlatform::Android:
            return "android";
        case engine::RuntimePlatform::IPhonePlayer:
            return "ios";
        default:
            return "other";
    }
}

}  // namespace

RestMessaging::RestMessaging(std::shared_ptr<const Endpoints> endpoints)
    : _endpoints(std::move(endpoints)) {}

RestMessaging::~RestMessaging() = default;

void RestMessaging::StartReceiving() {
    auto request = JsonRequest("POST", _endpoints->messaging + "/v1/devices:register",
                               {{"platform", PlatformName()}});
    std::weak_ptr<Messaging> weak = weak_from_this();
    OnTaskEnded(
        CallJson(std::move(request), ServiceFailure), [weak](const Task<nlohmann::json>& task) {
            auto self = std::static_pointer_cast<RestMessaging>(weak.lock());
            if (!self) return;
            std::string token;
            if (task.IsCompletedSuccessfully()) token = TextField(task.Result(), "token");
            if (token.empty()) {
                std::string why =
                    task.Exception() ? task.Exception()->ToString() : "no token in the answer";
                engine::MainThreadQueue::Instance().Post(
                    [why] { engine::Debug::LogWarning("Push messages are off: " + why); });
                return;
            }
            self->PostToken(token);
            self->Listen(token);
        });
}

void RestMessaging::Listen(const std::string& token) {
    std::string url =
        _endpoints->messaging + "/v1/devices/" + protocol::PercentEncode(token) + ":stream";
    std::weak_ptr<Messaging> weak = weak_from_this();
    auto stream = std::make_unique<EventStream>(
        url,
        [weak](const std::string& data) {
            auto json = nlohmann::json::parse(data, nullptr, false);
            if (!json.is_object()) return;
            PushMessage message;
            message.from = TextField(json, "from");
            message.messageId = TextField(json, "message_id");
            if (auto it = json.find("data"); it != json.end() && it->is_object()) {
                for (const auto& [key, value] : it->items()) {
                    message.data[key] = value.is_string() ? value.get<std::string>() : value.dump();
                }
            }
            // Only the main thread may hold the last reference: the stream's own
            // thread cannot end the stream.
            engine::MainThreadQueue::Instance().Post([weak, message = std::move(message)] {
                if (auto self = std::static_pointer_cast<RestMessaging>(weak.lock()))
                    self->PostMessage(message);
            });
        },
        [weak] {
            // The service forgot this device (it was reset): register anew.
            engine::MainThreadQueue::Instance().Post([weak] {
                if (auto self = std::static_pointer_cast<RestMessaging>(weak.lock()))
                    self->StartReceiving();
            });
        });
    std::lock_guard lock(_mutex);
    _stream = std::move(stream);
}

}  // namespace backend
