#pragma once
// The file storage over the REST protocol: uploads of local files, download
// addresses from the objects' download tokens, deletes.
#include <memory>
#include <string>

#include "platform/backend/rest/endpoints.h"
#include "platform/backend/rest/http_transport.h"
#include "platform/backend/storage.h"

namespace backend {

class RestAuth;

class RestStorage : public Storage {
  public:
    RestStorage(std::shared_ptr<const Endpoints> endpoints, std::shared_ptr<RestAuth> auth);

  protected:
    Task<StorageMetadata> PutFileAsync(const std::string& path,
                                       const std::string& fileAddress) override;
    Task<std::string> GetDownloadUrlAsync(const std::string& path) override;
    Task<void> DeleteAsync(const std::string& path) override;

  private:
    std::string ObjectsUrl() const;
    // With the signed-in user's token as its credential.
    Task<HttpResponse> Send(HttpRequest request);

    std::shared_ptr<const Endpoints> _endpoints;
    std::shared_ptr<RestAuth> _auth;
};

}  // namespace backend
