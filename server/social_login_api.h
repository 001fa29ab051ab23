#pragma once
// The development identity provider over HTTP: a login that stands in for the
// social network's own on machines without it. Its access tokens are what the
// social sign-in of the accounts API accepts.
#include <httplib.h>

#include <string>

#include "server/clock.h"
#include "server/http_routes.h"
#include "server/social_identity_store.h"

namespace server {

class SocialLoginApi {
  public:
    SocialLoginApi(std::string appId, const Clock& clock, SocialIdentityStore& store);
    void Register(HttpRoutes& server);

  private:
    void Login(const httplib::Request& req, httplib::Response& res,
               const httplib::ContentReader& reader);

    std::string _appId;
    const Clock& _clock;
    SocialIdentityStore& _store;
};

}  // namespace server
