#pragma once
// Push messages over the REST protocol: the device registers for a token,
// then holds the token's delivery stream open. The token is kept for the
// next run, so that messages sent while the app was closed arrive then.
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/backend/messaging.h"
#include "platform/backend/rest/endpoints.h"

namespace backend {

class EventStream;

class RestMessaging : public Messaging {
  public:
    // `tokenFile` keeps the token across runs; empty: a new one each run.
    RestMessaging(std::shared_ptr<const Endpoints> endpoints, std::filesystem::path tokenFile);
    ~RestMessaging() override;

  protected:
    void StartReceiving() override;

  private:
    void Register();
    // `registeredNow`: the token comes from this run's registration, not a file.
    void Listen(const std::string& token, bool registeredNow);

    std::shared_ptr<const Endpoints> _endpoints;
    std::filesystem::path _tokenFile;
    std::mutex _mutex;
    std::unique_ptr<EventStream> _stream;
};

}  // namespace backend
