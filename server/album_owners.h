#pragma once
// The one owner of each album id, shared by the JSON tree and file storage: the
// first signed-in user who writes the album's record or uploads below it. The
// claim is a single INSERT OR IGNORE, so two users racing get one winner.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "server/sqlite_database.h"

namespace server {

class AlbumOwners {
  public:
    bool Open(const std::filesystem::path& file, const Logger& logger, std::string* error);

    std::optional<std::string> Owner(const std::string& albumId);
    // Makes `uid` the owner when the album has none; true when `uid` owns it afterwards.
    bool ClaimOrOwns(const std::string& albumId, const std::string& uid);

  private:
    std::mutex _mutex;
    Database _db;
};

}  // namespace server
