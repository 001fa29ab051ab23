#pragma once
#include <memory>

#include "platform/backend/app.h"

namespace testing_support {

class ScriptedServices;

// Dependencies as the test sets them; a repair is a request that, completed,
// makes them available.
class ScriptedApp : public backend::App {
  public:
    explicit ScriptedApp(std::weak_ptr<ScriptedServices> services)
        : _services(std::move(services)) {}

    std::string Name() const override { return std::string(DefaultName); }
    backend::AppOptions Options() const override;
    backend::DependencyStatus CheckDependencies() override;
    backend::Task<void> FixDependenciesAsync() override;

  private:
    std::weak_ptr<ScriptedServices> _services;
};

}  // namespace testing_support
