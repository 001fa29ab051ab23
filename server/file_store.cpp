/*
 * Keeps a record per file name in the database and the bytes in a BlobStore, tied together by the
 * blob key. Commit finishes an upload and points the record at the new blob; Remove deletes record
 * and blob. In both, the database change comes before the old blob goes, so a record is not left
 * pointing at a blob removed too early. _mutex guards the connection, and Open must come first.
 */
#include "server/file_store.h"

#include <algorithm>

#include "server/crypto.h"

namespace server {
namespace {

constexpr SchemaStep kFileSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS stored_files (
  name TEXT PRIMARY KEY,
  generation BIGINT NOT NULL,
  content_type TEXT NOT NULL,
  size BIGINT NOT NULL,
  md5 TEXT NOT NULL,
  created BIGINT NOT NULL,
  updated BIGINT NOT NULL,
  download_token TEXT NOT NULL,
  blob TEXT NOT NULL
);
)"},
};

}  // namespace

bool FileStore::Open(std::unique_ptr<BlobStore> blobs, const std::string& database,
                     const Logger& logger, std::string* error) {
    _blobs = std::move(blobs);
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "stored_files", kFileSchema, logger, error);
    return _db != nullptr;
}

std::optional<StoredFile> FileStore::Commit(StoredFile file, BlobUpload& upload,
                                            std::int64_t nowMillis) {
    // Finished before the lock is taken, so a slow blob store does not hold up other calls. From
    // here on, each failure path has to remove the new blob, as no record names it.
    auto blob = upload.Finish();
    if (!blob) return std::nullopt;
    std::lock_guard lock(_mutex);
    // One writer of a name at a time, in any process: the replaced blob is the one removed.
    Transaction transaction(*_db);
    if (!transaction.Begun()) {
        _blobs->Remove(*blob);
        return std::nullopt;
    }
    std::optional<std::string> replaced;
    {
        auto query =
            _db->Query("SELECT created, blob, generation FROM stored_files WHERE name = ?1");
        query.Bind(1, file.name);
        file.created = nowMillis;
        file.generation = nowMillis * 1000;
        if (query.Step()) {
            file.created = query.Int(0);
            replaced = query.Text(1);
            // Generations of a name keep rising even within one millisecond or after the clock
            // steps back: at 5 ms the candidate is 5000, and if 5000 is already stored the file
            // gets 5001.
            file.generation = std::max(file.generation, query.Int(2) + 1);
        }
    }
    file.updated = nowMillis;
    // Each commit replaces the token, so the record no longer holds the one from the previous
    // upload.
    file.downloadToken = RandomUuid();
    file.blob = *blob;
    auto upsert = _db->Query(
        "INSERT INTO stored_files (name, generation, content_type, size, md5, created, updated, "
        "download_token, blob) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT (name) DO "
        "UPDATE SET generation = excluded.generation, content_type = excluded.content_type, "
        "size = excluded.size, md5 = excluded.md5, created = excluded.created, "
        "updated = excluded.updated, download_token = excluded.download_token, "
        "blob = excluded.blob");
    upsert.Bind(1, file.name).Bind(2, file.generation).Bind(3, file.contentType);
    upsert.Bind(4, static_cast<std::int64_t>(file.size)).Bind(5, file.md5).Bind(6, file.created);
    upsert.Bind(7, file.updated).Bind(8, file.downloadToken);
    upsert.Bind(9, *blob);
    if (!upsert.Run() || !transaction.Commit()) {
        _blobs->Remove(*blob);
        return std::nullopt;
    }
    // Only after the commit: until then the stored record still names this blob.
    if (replaced) _blobs->Remove(*replaced);
    return file;
}

std::optional<StoredFile> FileStore::Find(const std::string& name) {
    std::lock_guard lock(_mutex);
    auto query = _db->Query(
        "SELECT generation, content_type, size, md5, created, updated, download_token, blob "
        "FROM stored_files WHERE name = ?1");
    query.Bind(1, name);
    if (!query.Step()) return std::nullopt;
    StoredFile file;
    file.name = name;
    file.generation = query.Int(0);
    file.contentType = query.Text(1);
    file.size = static_cast<std::uint64_t>(query.Int(2));
    file.md5 = query.Text(3);
    file.created = query.Int(4);
    file.updated = query.Int(5);
    file.downloadToken = query.Text(6);
    file.blob = query.Text(7);
    return file;
}

bool FileStore::Remove(const std::string& name) {
    // Find locks _mutex itself, so it has to run before the lock below; std::mutex is not
    // recursive.
    auto file = Find(name);
    if (!file) return false;
    std::lock_guard lock(_mutex);
    // The blob key guards the gap between Find and this lock. If a commit replaced the file
    // meanwhile, no row matches, the new file stays and the call returns false.
    auto remove = _db->Query("DELETE FROM stored_files WHERE name = ?1 AND blob = ?2");
    remove.Bind(1, name).Bind(2, file->blob);
    if (!remove.Run() || _db->Changes() == 0) return false;
    _blobs->Remove(file->blob);
    return true;
}

}  // namespace server
