/*
 * Passes received links to listeners through the main thread queue and keeps those that arrive
 * while nobody listens. Queued work holds the object weakly, so it does nothing once the object is
 * gone.
 */
#include "platform/backend/dynamic_links.h"

#include <utility>

#include "platform/backend/services.h"
#include "platform/engine/main_thread_queue.h"

namespace backend {

std::shared_ptr<DynamicLinks> DynamicLinks::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetDynamicLinks() : nullptr;
}

engine::ScopedConnection DynamicLinks::SubscribeDynamicLinkReceived(ReceivedListener listener) {
    auto connection = _received.Connect(std::move(listener));
    if (!_undelivered.empty()) {
        // Posted, not called directly, so the caller has its connection before the listener runs.
        engine::MainThreadQueue::Instance().Post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->DeliverUndelivered();
        });
    }
    return connection;
}

void DynamicLinks::PostReceived(std::string url) {
    engine::MainThreadQueue::Instance().Post([weak = weak_from_this(), url = std::move(url)] {
        if (auto self = weak.lock()) self->DeliverOnMainThread(url);
    });
}

void DynamicLinks::DeliverOnMainThread(std::string url) {
    if (!_received.HasListeners()) {
        _undelivered.push_back(std::move(url));
        return;
    }
    _received.Invoke(ReceivedDynamicLink{std::move(url)});
}

void DynamicLinks::DeliverUndelivered() {
    // The list is emptied first because DeliverOnMainThread puts links back into it if the
    // listener has left by then.
    auto links = std::exchange(_undelivered, {});
    for (auto& url : links) DeliverOnMainThread(std::move(url));
}

}  // namespace backend
