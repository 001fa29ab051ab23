/*
 * Runs the backend service inside this process and points the app's REST client at it.
 * Construction only prepares the service, and Start brings it up. PointedAtThis returns changed
 * settings without putting them in force; that has to happen before InstallRestServices, which
 * builds the client from the current settings.
 */
#include "apps/quillora/embedded_backend.h"

#include "platform/backend/rest/rest_services.h"

namespace quillora {
namespace {

const char* LevelName(server::LogLevel level) {
    switch (level) {
        case server::LogLevel::Info:
            return "info";
        case server::LogLevel::Warning:
            return "warning";
        case server::LogLevel::Error:
            return "error";
    }
    return "info";
}

}  // namespace

EmbeddedBackend::EmbeddedBackend(std::filesystem::path dataDir, std::filesystem::path logFile)
    : _log(logFile, std::ios::app) {
    server::ServiceOptions options;
    options.dataDir = std::move(dataDir);
    options.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so the address has to be asked of the service.
    options.port = 0;
    // The service logs from its own threads.
    options.log = [this](server::LogLevel level, std::string_view line) {
        // Held for the whole line, so that lines from two threads do not mix.
        std::lock_guard lock(_logMutex);
        _log << LevelName(level) << ": " << line << '\n';
        _log.flush();
    };
    _service = std::make_unique<server::Service>(std::move(options));
}

EmbeddedBackend::~EmbeddedBackend() {
    // Its threads log until they are gone, so it goes before the log file.
    _service.reset();
}

std::optional<std::string> EmbeddedBackend::Start() {
    std::string error;
    if (!_service->Start(&error)) return "the embedded backend did not start: " + error;
    return std::nullopt;
}

engine::Settings EmbeddedBackend::PointedAtThis(engine::Settings settings) const {
    return PointedAt(std::move(settings), _service->BaseUrl(), _service->ApiKey());
}

// Works on its own copy: the caller's settings stay as they were unless the result is assigned
// back.
engine::Settings EmbeddedBackend::PointedAt(engine::Settings settings, std::string baseUrl,
                                            std::string apiKey) {
    settings.backend.baseUrl = std::move(baseUrl);
    settings.backend.apiKey = std::move(apiKey);
    return settings;
}

void EmbeddedBackend::InstallRestServices() {
    backend::Services::SetCurrent(backend::RestServices::FromSettings(engine::Settings::Current()));
}

}  // namespace quillora
