#pragma once
// Stored files: their metadata in the database and their bytes in a blob store,
// each under a key of the store's (never one derived from the path a client
// chose). An upload becomes a blob only once complete, then the file's record
// names it, so a reader never sees half a file and a failed upload leaves the old one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/blob_store.h"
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
    std::string blob;  // the key of its bytes in the blob store
};

class FileStore {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(std::unique_ptr<BlobStore> blobs, const std::string& database, const Logger& logger,
              std::string* error);

    // The bytes of a new version of some file, as they arrive.
    std::unique_ptr<BlobUpload> StartUpload() { return _blobs->StartUpload(); }
    // Makes the written upload the content of `file.name` (new token, new generation).
    std::optional<StoredFile> Commit(StoredFile file, BlobUpload& upload, std::int64_t nowMillis);
    std::optional<StoredFile> Find(const std::string& name);
    // nullptr when the file's bytes are gone (replaced or removed since it was found).
    std::unique_ptr<BlobReader> OpenBytes(const StoredFile& file) {
        return _blobs->Open(file.blob);
    }
    bool Remove(const std::string& name);

  private:
    std::unique_ptr<BlobStore> _blobs;
    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
