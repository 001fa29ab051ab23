#pragma once
// Where each service of the backend answers, resolved from the build's
// settings: a per-service address wins, else the base address with the
// protocol's path prefix.
#include <string>

#include "platform/engine/settings.h"

namespace backend {

struct Endpoints {
    std::string auth;         // + "/v1/accounts:..."
    std::string secureToken;  // + "/v1/token"
    std::string database;     // + "/<path>.json"
    std::string storage;      // + "/v0/b/<bucket>/o"
    std::string links;        // + "/v1/shortLinks"
    std::string linkDomain;   // the short links' own domain
    std::string messaging;    // + "/v1/devices:register"
    std::string analytics;    // + "/mp/collect"
    std::string social;       // + "/v1/login" (the development identity provider)
    std::string apiKey;
    std::string appId;
    std::string projectId;
    std::string bucket;

    static Endpoints FromSettings(const engine::Settings& settings);
    // Every service has an address.
    bool IsComplete() const;
};

}  // namespace backend
