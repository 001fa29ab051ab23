/*
 * Keeps the user last reported and tells listeners about changes through the main thread's queue,
 * so CurrentUser() moves on only when a posted report runs.
 */
#include "platform/backend/auth.h"

#include "platform/backend/services.h"
#include "platform/engine/main_thread_queue.h"

namespace backend {

std::shared_ptr<Auth> Auth::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetAuth() : nullptr;
}

engine::ScopedConnection Auth::SubscribeStateChanged(StateChangedListener listener) {
    // The first report goes to this listener only, and not once it has disconnected.
    auto shared = std::make_shared<StateChangedListener>(std::move(listener));
    // This callback owns the listener, while the posted first report holds only a weak reference
    // and does nothing once the listener is gone.
    auto connection = _stateChanged.Connect([shared] { (*shared)(); });
    engine::MainThreadQueue::Instance().Post([weak = std::weak_ptr<StateChangedListener>(shared)] {
        if (auto alive = weak.lock()) (*alive)();
    });
    return connection;
}

std::shared_ptr<User> Auth::CurrentUser() const {
    return _reported;
}

// Notifies nobody; a listener learns of this state from its first report.
void Auth::StartSignedIn(std::shared_ptr<User> user) {
    _reported = std::move(user);
}

void Auth::PostStateChanged(std::shared_ptr<User> user) {
    // The weak reference lets a report still in the queue lapse if the service is destroyed first.
    engine::MainThreadQueue::Instance().Post([weak = weak_from_this(), user = std::move(user)] {
        if (auto self = weak.lock()) {
            // Set before the listeners run, so that CurrentUser() already gives them the new user.
            self->_reported = user;
            self->_stateChanged.Invoke();
        }
    });
}

}  // namespace backend
