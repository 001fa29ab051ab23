#include "platform/backend/rest/rest_user.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "platform/backend/auth_error.h"
#include "platform/backend/rest/rest_auth.h"
#include "platform/backend/rest/rest_call.h"
#include "platform/backend/service_exception.h"

namespace backend {

RestUser::RestUser(std::weak_ptr<RestAuth> auth, UserInfo info)
    : User(std::move(info)), _auth(std::move(auth)) {}

Task<void> RestUser::DeleteAsync() {
    auto auth = _auth.lock();
    if (!auth) return CanceledTask<void>();
    return Then<void>(auth->UserCall(this, "delete", nlohmann::json::object()),
                      [weak = _auth, self = shared_from_this()](const nlohmann::json&) {
                          if (auto a = weak.lock()) a->EndSession(self.get());
                      });
}

Task<void> RestUser::Update(nlohmann::json body) {
    auto auth = _auth.lock();
    if (!auth) return CanceledTask<void>();
    body["returnSecureToken"] = true;
    return Then<void>(auth->UserCall(this, "update", std::move(body)),
                      [weak = _auth, self = shared_from_this()](const nlohmann::json& answer) {
                          if (auto a = weak.lock()) a->AdoptUpdate(self.get(), answer);
                      });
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
