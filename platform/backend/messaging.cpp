/*
 * Delivers tokens and push messages to listeners on the main thread. The latest token is
 * remembered and repeated to later subscribers, while a message is kept only until a listener
 * takes it. Either kind of subscription starts receiving, once per object.
 */
#include "platform/backend/messaging.h"

#include <utility>

#include "platform/backend/services.h"
#include "platform/engine/main_thread_queue.h"

namespace backend {

std::shared_ptr<Messaging> Messaging::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetMessaging() : nullptr;
}

engine::ScopedConnection Messaging::SubscribeTokenReceived(TokenListener listener) {
    // The connected callback shares ownership of the listener, while the queued call below holds
    // it weakly. If the callback is destroyed before the queue runs, the known token is not
    // delivered to it.
    auto shared = std::make_shared<TokenListener>(std::move(listener));
    auto connection = _tokenReceived.Connect([shared](const std::string& t) { (*shared)(t); });
    if (_token) {
        engine::MainThreadQueue::Instance().Post(
            [weak = std::weak_ptr<TokenListener>(shared), token = *_token] {
                if (auto alive = weak.lock()) (*alive)(token);
            });
    }
    // Comes after connecting, so the listener is in place before receiving starts.
    StartOnce();
    return connection;
}

engine::ScopedConnection Messaging::SubscribeMessageReceived(MessageListener listener) {
    auto connection = _messageReceived.Connect(std::move(listener));
    if (!_undelivered.empty()) {
        engine::MainThreadQueue::Instance().Post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->DeliverUndelivered();
        });
    }
    StartOnce();
    return connection;
}

void Messaging::StartOnce() {
    // The flag is set before StartReceiving runs, so a nested subscription cannot start it twice.
    if (std::exchange(_started, true)) return;
    StartReceiving();
}

void Messaging::PostToken(std::string token) {
    engine::MainThreadQueue::Instance().Post([weak = weak_from_this(), token = std::move(token)] {
        auto self = weak.lock();
        if (!self) return;
        // Stored even without listeners, for SubscribeTokenReceived to replay.
        self->_token = token;
        self->_tokenReceived.Invoke(token);
    });
}

void Messaging::PostMessage(PushMessage message) {
    engine::MainThreadQueue::Instance().Post(
        [weak = weak_from_this(), message = std::move(message)]() mutable {
            if (auto self = weak.lock()) self->DeliverMessage(std::move(message));
        });
}

void Messaging::DeliverMessage(PushMessage message) {
    if (!_messageReceived.HasListeners()) {
        _undelivered.push_back(std::move(message));
        return;
    }
    _messageReceived.Invoke(message);
}

void Messaging::DeliverUndelivered() {
    // Two quick subscriptions may queue this twice; the second run then finds an empty list.
    auto messages = std::exchange(_undelivered, {});
    for (auto& message : messages) DeliverMessage(std::move(message));
}

}  // namespace backend
