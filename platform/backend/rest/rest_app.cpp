#include "platform/backend/rest/rest_app.h"

#include <utility>

#include "platform/backend/task_completion_source.h"

namespace backend {

RestApp::RestApp(std::shared_ptr<const Endpoints> endpoints) : _endpoints(std::move(endpoints)) {}

AppOptions RestApp::Options() const {
    return {_endpoints->appId, _endpoints->database, _endpoints->projectId};
}

DependencyStatus RestApp::CheckDependencies() {
    return _endpoints->IsComplete() ? DependencyStatus::Available
                                    : DependencyStatus::UnavailableInvalid;
}

Task<void> RestApp::FixDependenciesAsync() {
    // Nothing on this device can be installed or updated: the settings name
    // the services or they do not.
    if (CheckDependencies() == DependencyStatus::Available) return CompletedTask<void>();
    return FailedTask<void>(
        std::make_shared<Exception>("The backend's service addresses are not configured"));
}

}  // namespace backend
