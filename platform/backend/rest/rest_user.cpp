/*
 * Turns account changes into authenticated calls made through RestAuth, which is held weakly, so
 * every request ends cancelled once it is gone. Email, profile and password changes share Update,
 * which chains each one behind the task in _lastUpdate, while a deletion goes out at once without
 * joining that chain.
 */
#include "platform/backend/rest/rest_user.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/auth_error.h"
#include "platform/backend/rest/rest_auth.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/service_exception.h"

namespace backend {

RestUser::RestUser(std::weak_ptr<RestAuth> auth, UserInfo info)
    : User(std::move(info)), _auth(std::move(auth)), _lastUpdate(CompletedTask<void>()) {}

Task<void> RestUser::DeleteAsync() {
    auto auth = _auth.lock();
    if (!auth) return CanceledTask<void>();
    return Then<void>(auth->UserCall(this, "delete", nlohmann::json::object()),
                      [weak = _auth, self = shared_from_this()](const nlohmann::json&) {
                          // The captured self keeps this user alive until the answer arrives, as
                          // EndSession gets only a raw pointer.
                          if (auto a = weak.lock()) a->EndSession(self.get());
                      });
}

Task<void> RestUser::Update(nlohmann::json body) {
    if (!_auth.lock()) return CanceledTask<void>();
    body["returnSecureToken"] = true;
    // One update at a time, in the order asked: every answer carries the whole
    // account and new tokens, so answers taken out of order would bring back
    // a replaced name or address, or a refresh token a later change revoked.
    TaskCompletionSource<void> source;
    std::lock_guard lock(_updateMutex);
    // The previous task's outcome is ignored, so a failed or cancelled update doesn't block the
    // ones queued behind it.
    OnTaskEnded(_lastUpdate, [source, weak = _auth, self = shared_from_this(),
                              body = std::move(body)](const Task<void>&) mutable {
        auto auth = weak.lock();
        if (!auth) {
            source.TrySetCanceled();
            return;
        }
        auto update = Then<void>(auth->UserCall(self.get(), "update", std::move(body)),
                                 [weak, self](const nlohmann::json& answer) {
                                     if (auto a = weak.lock()) a->AdoptUpdate(self.get(), answer);
                                 });
        // Every path has to end source, failures included, because the next update waits on its
        // task.
        OnTaskEnded(update, [source](const Task<void>& ended) {
            if (!ForwardUnsuccessful(ended, source)) source.TrySetResult();
        });
    });
    // Stored under the same lock that read the previous task; otherwise two threads could chain
    // behind the same update and run side by side.
    _lastUpdate = source.GetTask();
    return _lastUpdate;
}

Task<void> RestUser::UpdateEmailAsync(const std::string& email) {
    return Update({{"email", email}});
}

Task<void> RestUser::UpdateUserProfileAsync(const UserProfile& profile) {
    return Update({{"displayName", profile.displayName}});
}

Task<void> RestUser::UpdatePasswordAsync(const std::string& password) {
    return Update({{"password", password}});
}

}  // namespace backend
