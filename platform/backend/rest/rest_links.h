#pragma once
// Short links over the REST protocol, and the resolving of a received short
// link of the backend to its long link.
#include <memory>

#include "platform/backend/dynamic_links.h"
#include "platform/backend/rest/endpoints.h"

namespace backend {

class RestLinks : public DynamicLinks {
  public:
    explicit RestLinks(std::shared_ptr<const Endpoints> endpoints);

    Task<ShortDynamicLink> GetShortLinkAsync(const DynamicLinkComponents& components,
                                             const DynamicLinkOptions& options) override;
    void SimulateReceived(const std::string& url) override;

  private:
    std::shared_ptr<const Endpoints> _endpoints;
};

}  // namespace backend
