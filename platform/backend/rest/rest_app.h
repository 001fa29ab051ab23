#pragma once
// The backend app of the REST client: its options come from the settings, and
// its one dependency is a configured address for every service.
#include <memory>

#include "platform/backend/app.h"
#include "platform/backend/rest/endpoints.h"

namespace backend {

class RestApp : public App {
  public:
    explicit RestApp(std::shared_ptr<const Endpoints> endpoints);

    std::string Name() const override { return std::string(DefaultName); }
    AppOptions Options() const override;
    DependencyStatus CheckDependencies() override;
    Task<void> FixDependenciesAsync() override;

  private:
    std::shared_ptr<const Endpoints> _endpoints;
};

}  // namespace backend
