#pragma once
#include <memory>

#include "platform/backend/dynamic_links.h"

namespace testing_support {

class ScriptedServices;

// Short links of the scripted backend. A request is recorded with the long
// link as its path and, as its body, the JSON object {"link",
// "domainUriPrefix", "androidPackageName", "iosBundleId", "iosAppStoreId",
// "socialTitle", "socialDescription", "socialImageLink", "pathLength"
// ("DEFAULT", "SHORT" or "UNGUESSABLE")}. Completed from the model it answers
// <domain>/<suffix>, without warnings.
class ScriptedLinks : public backend::DynamicLinks {
  public:
    explicit ScriptedLinks(std::weak_ptr<ScriptedServices> services)
        : _services(std::move(services)) {}

    backend::Task<backend::ShortDynamicLink> GetShortLinkAsync(
        const backend::DynamicLinkComponents& components,
        const backend::DynamicLinkOptions& options) override;
    void SimulateReceived(const std::string& url) override { PostReceived(url); }

  private:
    std::weak_ptr<ScriptedServices> _services;
    int _made = 0;
};

}  // namespace testing_support
