/*
 * Answers app-level questions for the scripted backend: options come from the engine settings,
 * while dependency state lives in the shared services.
 */
#include "tests/support/backend/scripted_app.h"

#include "platform/engine/settings.h"
#include "tests/support/backend/scripted_services.h"

namespace testing_support {

backend::AppOptions ScriptedApp::Options() const {
    const auto& settings = engine::Settings::Current().backend;
    return {settings.appId, "https://" + settings.projectId + ".database.test", settings.projectId};
}

backend::DependencyStatus ScriptedApp::CheckDependencies() {
    auto services = _services.lock();
    // With the services gone, the dependencies count as unavailable.
    return services ? services->DependencyStatus() : backend::DependencyStatus::UnavailableOther;
}

backend::Task<void> ScriptedApp::FixDependenciesAsync() {
    auto services = _services.lock();
    if (!services) return backend::CanceledTask<void>();
    // The repair only takes effect when this function runs, so CheckDependencies reports the old
    // state while the request is pending.
    return services->Submit<void>({RequestKind::FixDependencies, "", ""}, [raw = services.get()] {
        raw->SetDependencyStatus(backend::DependencyStatus::Available);
        return std::monostate{};
    });
}

}  // namespace testing_support
