#pragma once
// What a login with the social network gives. The token is a secret: it goes
// to the backend and nowhere else, never into the log.
#include <optional>
#include <string>
#include <vector>

namespace social {

struct AccessToken {
    std::string tokenString;
    std::string userId;
    std::vector<std::string> permissions;  // those granted
};

struct LoginResult {
    bool cancelled = false;
    std::string error;      // empty unless the login failed
    std::string rawResult;  // the network's answer as text; empty when there was none
    std::optional<AccessToken> accessToken;
};

}  // namespace social
