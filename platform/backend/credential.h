#pragma once
// Sign-in credentials of the identity providers. The access token is a secret:
// it is sent to the service and never logged.
#include <string>
#include <string_view>

namespace backend {

struct Credential {
    std::string providerId;
    std::string accessToken;
};

struct EmailAuthProvider {
    static constexpr std::string_view ProviderId = "password";
};

struct FacebookAuthProvider {
    static constexpr std::string_view ProviderId = "facebook.com";
    static Credential GetCredential(std::string accessToken) {
        return {std::string(ProviderId), std::move(accessToken)};
    }
};

}  // namespace backend
