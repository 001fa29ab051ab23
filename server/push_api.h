#pragma once
// Push messages over HTTP: device registration, the server-sent-event stream a
// device keeps open, and the send call (admin key only).
#include <httplib.h>

#include <atomic>
#include <string>

#include "server/clock.h"
#include "server/http_routes.h"
#include "server/push_hub.h"

namespace server {

inline constexpr std::size_t kMaxPushDataBytes = 4096;
// Each open stream holds a request thread; past this many, new ones are turned
// away so that the other calls keep their threads.
inline constexpr int kMaxOpenStreams = 64;

class PushApi {
  public:
    PushApi(std::string projectId, std::string adminKey, const Clock& clock, PushHub& hub);
    void Register(HttpRoutes& server);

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
    std::atomic<int> _openStreams{0};
};

}  // namespace server
