#pragma once
// The JSON tree over the REST protocol, with the signed-in user's ID token.
#include <memory>
#include <string>

#include "platform/backend/database.h"
#include "platform/backend/rest/endpoints.h"
#include "platform/backend/rest/http_transport.h"

namespace backend {

class RestAuth;

class RestDatabase : public Database {
  public:
    RestDatabase(std::shared_ptr<const Endpoints> endpoints, std::shared_ptr<RestAuth> auth);

  protected:
    Task<DataSnapshot> GetValueAsync(const std::string& path) override;
    Task<void> SetValueAsync(const std::string& path, const std::string& text) override;
    Task<void> SetRawJsonValueAsync(const std::string& path, const std::string& json) override;
    Task<void> RemoveValueAsync(const std::string& path) override;

  private:
    // The request with the node's address and credential filled in.
    Task<HttpResponse> Send(const std::string& path, HttpRequest request);
    Task<void> Write(const std::string& path, std::string method, std::string body);

    std::shared_ptr<const Endpoints> _endpoints;
    std::shared_ptr<RestAuth> _auth;
};

}  // namespace backend
