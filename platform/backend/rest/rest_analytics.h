#pragma once
// Analytics events sent over the REST protocol, one request per event, under
// an app instance id made on first start and kept in the data folder.
#include <memory>
#include <mutex>
#include <string>

#include "platform/backend/analytics.h"
#include "platform/backend/rest/endpoints.h"

namespace backend {

class RestAnalytics : public Analytics {
  public:
    explicit RestAnalytics(std::shared_ptr<const Endpoints> endpoints);

  protected:
    void Send(const std::string& name, const std::vector<Parameter>& parameters) override;

  private:
    const std::string& InstanceId();

    std::shared_ptr<const Endpoints> _endpoints;
    std::string _instanceId;  // main thread
};

}  // namespace backend
