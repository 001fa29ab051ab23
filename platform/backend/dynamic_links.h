#pragma once
// Short links: made on request, and received when one opens the app.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/dynamic_link_components.h"
#include "platform/backend/task.h"
#include "platform/engine/event.h"

namespace backend {

class DynamicLinks : public std::enable_shared_from_this<DynamicLinks> {
  public:
    using ReceivedListener = std::function<void(const ReceivedDynamicLink&)>;

    static std::shared_ptr<DynamicLinks> DefaultInstance();
    virtual ~DynamicLinks() = default;

    virtual Task<ShortDynamicLink> GetShortLinkAsync(const DynamicLinkComponents& components,
                                                     const DynamicLinkOptions& options) = 0;

    // The desktop has no system that hands over the address that opened the
    // app: the app passes it here (from its command line, say). A short link
    // of the backend is resolved to its long link first; any other address is
    // delivered as it is. Any thread.
    virtual void SimulateReceived(const std::string& url) = 0;

    // Main thread. Listeners run on the main thread. Links received while
    // nobody listened are delivered once the next listener connects.
    [[nodiscard]] engine::ScopedConnection SubscribeDynamicLinkReceived(ReceivedListener listener);

  protected:
    // Any thread.
    void PostReceived(std::string url);

  private:
    void DeliverOnMainThread(std::string url);
    void DeliverUndelivered();

    engine::Event<const ReceivedDynamicLink&> _received;  // main thread only
    std::vector<std::string> _undelivered;                // main thread only
};

}  // namespace backend
