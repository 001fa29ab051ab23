#pragma once
// Stored files: their metadata in the database and their bytes in "<data>/files", each
// under a random name (never one derived from the path a client chose). An
// upload is written to a part file first and moved into place once complete,
// so a reader never sees half a file and a failed upload leaves the old one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/database.h"

namespace server {

struct StoredFile {
    std::string name;  // the full path, "albums/<id>/0.jpg"
    std::int64_t generation = 0;
    std::string contentType;
    std::uint64_t size = 0;
    std::string md5;           // base64, as the metadata carries it
    std::int64_t created = 0;  // milliseconds
    std::int64_t updated = 0;
    std::string downloadToken;
    std::filesystem::path blob;
};

class FileStore {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::filesystem::path& dataDir, const std::string& database,
              const Logger& logger, std::string* error);

    // A fresh part file for an upload to write into.
    std::filesystem::path NewPartFile() const;
    // Makes the written part file the content of `file.name` (new token, new generation).
    std::optional<StoredFile> Commit(StoredFile file, const std::filesystem::path& part,
                                     std::int64_t nowMillis);
    std::optional<StoredFile> Find(const std::string& name);
    bool Remove(const std::string& name);

  private:
    std::filesystem::path _folder;
    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
