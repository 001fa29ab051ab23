#pragma once
// Analytics over HTTP: the collect call apps send events to, and the listing
// for the admin tools.
#include <httplib.h>

#include <string>

#include "server/clock.h"
#include "server/event_store.h"
#include "server/http_routes.h"

namespace server {

class AnalyticsApi {
  public:
    AnalyticsApi(std::string apiKey, std::string adminKey, const Clock& clock, EventStore& events);
    void Register(HttpRoutes& server);

  private:
    void Collect(const httplib::Request& req, httplib::Response& res,
                 const httplib::ContentReader& reader);
    void List(const httplib::Request& req, httplib::Response& res);

    std::string _apiKey;
    std::string _adminKey;
    const Clock& _clock;
    EventStore& _events;
};

}  // namespace server
