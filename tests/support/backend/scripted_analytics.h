/*
 * Declares an analytics service that hands what it is given to the scripted services.
 */
#pragma once
#include <memory>

#include "platform/backend/analytics.h"

namespace testing_support {

class ScriptedServices;

// Keeps the events it would send in ScriptedServices::AnalyticsEvents().
class ScriptedAnalytics : public backend::Analytics {
  public:
    explicit ScriptedAnalytics(std::weak_ptr<ScriptedServices> services)
        : _services(std::move(services)) {}

  protected:
    void Send(const std::string& name, const std::vector<backend::Parameter>& parameters) override;

  private:
    // Weak, because the services keep this object in a shared pointer.
    std::weak_ptr<ScriptedServices> _services;
};

}  // namespace testing_support
