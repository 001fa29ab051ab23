#pragma once
// The one owner of each album id, shared by the JSON tree and file storage: the
// first signed-in user who writes the album's record or uploads below it. The
// claim is a single insert that leaves a taken id alone, so two users racing
// (in any process) get one winner. An owner never changes, so each process
// remembers the owners it has seen and asks the database only about the others.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/database.h"

namespace server {

class AlbumOwners {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    std::optional<std::string> Owner(const std::string& albumId);
    // Makes `uid` the owner when the album has none; true when `uid` owns it afterwards.
    bool ClaimOrOwns(const std::string& albumId, const std::string& uid);

  private:
    std::optional<std::string> Remembered(const std::string& albumId);
    void Remember(const std::string& albumId, const std::string& uid);

    std::mutex _mutex;  // _db
    std::unique_ptr<Database> _db;
    std::mutex _seenMutex;
    std::map<std::string, std::string, std::less<>> _seen;
};

}  // namespace server
