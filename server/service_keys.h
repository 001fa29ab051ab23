#pragma once
// The service's three secrets, each in its own owner-only file of the data folder,
// made on first start: "api-key" (what clients send), "admin-key" (push sends,
// analytics listing) and "secret" (token signing). Their values are never logged.
#include <filesystem>
#include <optional>
#include <string>

#include "server/logger.h"

namespace server {

struct ServiceKeys {
    std::string apiKey;
    std::string adminKey;
    std::string signingSecret;

    static std::optional<ServiceKeys> LoadOrCreate(const std::filesystem::path& dataDir,
                                                   const Logger& logger, std::string* error);
};

}  // namespace server
