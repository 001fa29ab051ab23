#pragma once
// Push messages over the REST protocol: the device registers for a token,
// then holds the token's delivery stream open.
#include <memory>
#include <mutex>

#include "platform/backend/messaging.h"
#include "platform/backend/rest/endpoints.h"

namespace backend {

class EventStream;

class RestMessaging : public Messaging {
  public:
    explicit RestMessaging(std::shared_ptr<const Endpoints> endpoints);
    ~RestMessaging() override;

  protected:
    void StartReceiving() override;

  private:
    void Listen(const std::string& token);

    std::shared_ptr<const Endpoints> _endpoints;
    std::mutex _mutex;
    std::unique_ptr<EventStream> _stream;
};

}  // namespace backend
