/*
 * Forwards the static login calls to one shared service object held in a function-local static.
 * Each call goes through Service(), which fills an empty slot with a DevIdentityLogin, so even a
 * query such as IsInitialized can create one. Login state lives in the service, so after
 * SetService the answers come from the new object.
 */
#include "platform/social/social_login.h"

#include <utility>

#include "platform/social/dev_identity_login.h"

namespace social {
namespace {

std::shared_ptr<SocialLoginService>& Installed() {
    static std::shared_ptr<SocialLoginService> service;
    return service;
}

}  // namespace

std::shared_ptr<SocialLoginService> SocialLogin::Service() {
    auto& service = Installed();
    if (!service) service = std::make_shared<DevIdentityLogin>();
    return service;
}

void SocialLogin::SetService(std::shared_ptr<SocialLoginService> service) {
    Installed() = std::move(service);
}

void SocialLogin::Init(SocialLoginService::InitCallback onInitComplete,
                       SocialLoginService::VisibilityCallback onVisibilityChanged) {
    Service()->Init(std::move(onInitComplete), std::move(onVisibilityChanged));
}

bool SocialLogin::IsInitialized() {
    return Service()->IsInitialized();
}

void SocialLogin::ActivateApp() {
    Service()->ActivateApp();
}

void SocialLogin::LogInWithReadPermissions(std::vector<std::string> permissions,
                                           SocialLoginService::LoginCallback callback) {
    Service()->LogInWithReadPermissions(std::move(permissions), std::move(callback));
}

std::optional<AccessToken> SocialLogin::CurrentAccessToken() {
    return Service()->CurrentAccessToken();
}

bool SocialLogin::IsDevelopmentLogin() {
    // With nothing installed, Service() creates the desktop login here and the answer is true.
    return dynamic_cast<DevIdentityLogin*>(Service().get()) != nullptr;
}

}  // namespace social
