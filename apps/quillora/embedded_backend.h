#pragma once
// The backend service inside the demo's process, on a free loopback port
// over its own data folder, and the app's REST client pointed at it.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/engine/settings.h"
#include "server/service.h"

namespace quillora {

class EmbeddedBackend {
  public:
    // The service keeps its data in `dataDir` and writes its log to `logFile`.
    EmbeddedBackend(std::filesystem::path dataDir, std::filesystem::path logFile);
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // The error text when the service cannot start.
    std::optional<std::string> Start();
    std::string BaseUrl() const { return _service->BaseUrl(); }

    // `settings` with this service as the one backend address, and its api key.
    engine::Settings PointedAtThis(engine::Settings settings) const;
    std::string ApiKey() const { return _service->ApiKey(); }
    // `settings` with `baseUrl` as the one backend address, and `apiKey`.
    static engine::Settings PointedAt(engine::Settings settings, std::string baseUrl,
                                      std::string apiKey);
    // Installs the REST client over the settings in force, keeping what lasts
    // across runs in the app's persistent data folder.
    static void InstallRestServices();

  private:
    std::mutex _logMutex;
    std::ofstream _log;
    std::unique_ptr<server::Service> _service;
};

}  // namespace quillora
