/*
 * Registers the device for push messages and listens on the delivery stream of its token.
 * StartReceiving uses a saved token if there is one and registers otherwise; both ways lead to
 * PostToken and then Listen. When the service no longer knows a saved token, the file is removed
 * and Register runs again. Callbacks hold only weak references, so neither a pending request nor
 * the stream keeps this object alive, and what the stream reports is handled on the main thread.
 */
#include "platform/backend/rest/rest_messaging.h"
#include "protocol/outside_json.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/rest/event_stream.h"
#include "platform/backend/rest/private_file.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/rest/rest_errors.h"
#include "platform/engine/application.h"
#include "platform/engine/debug.h"
#include "platform/engine/main_thread_queue.h"
#include "protocol/percent_encoding.h"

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

RestMessaging::RestMessaging(std::shared_ptr<const Endpoints> endpoints,
                             std::filesystem::path tokenFile)
    : _endpoints(std::move(endpoints)), _tokenFile(std::move(tokenFile)) {}

// Defined here because the header only declares EventStream, and destroying the unique_ptr needs
// the complete type.
RestMessaging::~RestMessaging() = default;

void RestMessaging::StartReceiving() {
    // The token of an earlier run: what was sent meanwhile waits on it.
    auto saved = _tokenFile.empty() ? std::nullopt : ReadPrivateFile(_tokenFile);
    // An empty token file counts as none and leads to a new registration.
    if (saved && !saved->empty()) {
        PostToken(*saved);
        Listen(*saved, false);
        return;
    }
    Register();
}

void RestMessaging::Register() {
    auto request = JsonRequest("POST", _endpoints->messaging + "/v1/devices:register",
                               {{"platform", PlatformName()}});
    std::weak_ptr<Messaging> weak = weak_from_this();
    OnTaskEnded(
        CallJson(std::move(request), ServiceFailure), [weak](const Task<nlohmann::json>& task) {
            auto self = std::static_pointer_cast<RestMessaging>(weak.lock());
            // The object was destroyed while the request was under way; its answer is dropped and
            // no token is saved.
            if (!self) return;
            std::string token;
            if (task.IsCompletedSuccessfully()) token = TextField(task.Result(), "token");
            // Covers both a failed request and an answer without a text "token". Nothing here
            // tries again.
            if (token.empty()) {
                std::string why =
                    task.Exception() ? task.Exception()->ToString() : "no token in the answer";
                engine::MainThreadQueue::Instance().Post(
                    [why] { engine::Debug::LogWarning("Push messages are off: " + why); });
                return;
            }
            // Saved before Listen starts the stream: a forgotten token makes the stream's callback
            // remove this file, and a later write would bring the dead token back.
            if (!self->_tokenFile.empty()) WritePrivateFile(self->_tokenFile, token);
            self->PostToken(token);
            self->Listen(token, true);
        });
}

void RestMessaging::Listen(const std::string& token, bool registeredNow) {
    std::string url =
        _endpoints->messaging + "/v1/devices/" + protocol::PercentEncode(token) + ":stream";
    std::weak_ptr<Messaging> weak = weak_from_this();
    auto stream = std::make_unique<EventStream>(
        url,
        [weak](const std::string& data) {
            // Data that is not a JSON object is dropped silently; missing "from" or "message_id"
            // fields just become "".
            auto json = protocol::ParseJson(data);
            if (!json.is_object()) return;
            PushMessage message;
            message.from = TextField(json, "from");
            message.messageId = TextField(json, "message_id");
            if (auto it = json.find("data"); it != json.end() && it->is_object()) {
                for (const auto& [key, value] : it->items()) {
                    // Values are kept as text: "hi" stays hi without quotes, while 5 becomes "5"
                    // and a nested object its compact JSON.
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
        [weak, registeredNow] {
            engine::MainThreadQueue::Instance().Post([weak, registeredNow] {
                auto self = std::static_pointer_cast<RestMessaging>(weak.lock());
                if (!self) return;
                std::error_code ec;
                // With the error code passed in, a file that is already gone or cannot be removed
                // does not throw.
                if (!self->_tokenFile.empty()) std::filesystem::remove(self->_tokenFile, ec);
                // A token of an earlier run that the service forgot (it was reset):
                // register anew. One it has just made and does not know: give up
                // rather than register in a loop.
                if (registeredNow) {
                    engine::Debug::LogWarning(
                        "Push messages are off: the service does not know its new registration");
                    return;
                }
                // Register calls Listen with `registeredNow` true, so a token from a file leads to
                // at most one new registration before the check above stops it.
                self->Register();
            });
        });
    // Listen runs on the caller's thread at the start but on the request's thread after a
    // registration. Assigning also destroys the previous stream, if there was one.
    std::lock_guard lock(_mutex);
    _stream = std::move(stream);
}

}  // namespace backend
