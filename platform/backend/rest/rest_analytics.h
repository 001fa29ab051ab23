#pragma once
// Analytics events sent over the REST protocol, one request per event, under
// an app instance id made on first start and kept in a file.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/analytics.h"
#include "platform/backend/rest/endpoints.h"

namespace backend {

class RestAnalytics : public Analytics {
  public:
    // `instanceIdFile` keeps the id across runs; empty: a new id each run.
    RestAnalytics(std::shared_ptr<const Endpoints> endpoints, std::filesystem::path instanceIdFile);

  protected:
    void Send(const std::string& name, const std::vector<Parameter>& parameters) override;

  private:
    const std::string& InstanceId();

    std::shared_ptr<const Endpoints> _endpoints;
    std::filesystem::path _instanceIdFile;
    std::string _instanceId;  // main thread
};

}  // namespace backend
