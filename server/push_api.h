#pragma once
// Push messages over HTTP: device registration, the server-sent-event stream a
// device keeps open, and the send call (admin key only).
#include <httplib.h>

#include <string>

#include "server/clock.h"
#include "server/push_hub.h"

namespace server {

inline constexpr std::size_t kMaxPushDataBytes = 4096;

class PushApi {
  public:
    PushApi(std::string projectId, std::string adminKey, const Clock& clock, PushHub& hub);
    void Register(httplib::Server& server);

  private:
    void RegisterDevice(const httplib::Request& req, httplib::Response& res,
                        const httplib::ContentReader& reader);
    void Stream(const httplib::Request& req, httplib::Response& res);
    void Send(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader& reader);

    std::string _projectId;
    std::string _adminKey;
    const Clock& _clock;
    PushHub& _hub;
};

}  // namespace server
