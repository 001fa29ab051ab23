#pragma once
// Signs and checks JSON Web Tokens with HS256 and the service's secret.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class TokenSigner {
  public:
    explicit TokenSigner(std::string secret);

    std::string Sign(const nlohmann::json& claims) const;
    // The claims when the header names HS256 and the signature matches; times are
    // the caller's to check.
    std::optional<nlohmann::json> Verify(std::string_view token) const;

  private:
    std::string Mac(std::string_view signingInput) const;

    std::string _secret;
};

}  // namespace server
