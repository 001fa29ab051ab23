#pragma once
// File storage over HTTP: uploads (plain or multipart/related), metadata,
// downloads through download tokens (with ranges) and deletes.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "protocol/access_rules.h"
#include "server/album_owners.h"
#include "server/clock.h"
#include "server/file_store.h"
#include "server/http_routes.h"
#include "server/session_tokens.h"

namespace server {

struct StorageApiSetup {
    std::string bucket;
    std::uint64_t maxUploadBytes;
    const Clock& clock;
    FileStore& files;
    AlbumOwners& owners;
    protocol::AccessRules& rules;
    const SessionTokens& tokens;
};

class StorageApi {
  public:
    explicit StorageApi(StorageApiSetup setup);
    void Register(HttpRoutes& server);

  private:
    void Upload(const httplib::Request& req, httplib::Response& res,
                const httplib::ContentReader& reader);
    void Get(const httplib::Request& req, httplib::Response& res);
    void Delete(const httplib::Request& req, httplib::Response& res);

    struct ObjectRequest {
        std::string name;
        std::vector<std::string> segments;
        std::string uid;
    };
    // The object a read or deletion names, and its caller; false after replying
    // why the request cannot go on.
    bool ReadObjectRequest(const httplib::Request& req, httplib::Response& res,
                           ObjectRequest& object) const;
    nlohmann::json Metadata(const StoredFile& file) const;
    // The caller's uid ("" when the request carries no credential), or false
    // after replying 401 for a credential that is not valid.
    bool Caller(const httplib::Request& req, httplib::Response& res, std::string& uid) const;

    StorageApiSetup _setup;
};

}  // namespace server
