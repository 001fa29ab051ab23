/*
 * Answers who owns an album from a per-process map first and from the table album_owners after
 * that. Owner only looks; ClaimOrOwns also inserts a row when there is none, and both remember
 * what the table said. Open must succeed before either is called. _mutex, held around the
 * connection, is taken before _seenMutex, never the other way round.
 */
#include "server/album_owners.h"

namespace server {
namespace {

// Owners remembered per process; past it the memory starts again (a few MB).
constexpr std::size_t kMostRemembered = 100000;

constexpr SchemaStep kAlbumOwnersSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS album_owners (
  album_id TEXT PRIMARY KEY,
  uid TEXT NOT NULL
);
)"},
};

}  // namespace

bool AlbumOwners::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "album_owners", kAlbumOwnersSchema, logger, error);
    return _db != nullptr;
}

std::optional<std::string> AlbumOwners::Remembered(const std::string& albumId) {
    std::lock_guard lock(_seenMutex);
    auto found = _seen.find(albumId);
    if (found == _seen.end()) return std::nullopt;
    return found->second;
}

void AlbumOwners::Remember(const std::string& albumId, const std::string& uid) {
    std::lock_guard lock(_seenMutex);
    if (_seen.size() >= kMostRemembered) _seen.clear();
    _seen.emplace(albumId, uid);
}

std::optional<std::string> AlbumOwners::Owner(const std::string& albumId) {
    if (auto remembered = Remembered(albumId)) return remembered;
    std::lock_guard lock(_mutex);
    auto query = _db->Query("SELECT uid FROM album_owners WHERE album_id = ?1");
    query.Bind(1, albumId);
    // No row and a failed query both end here, and neither is remembered: a later claim must still
    // be seen.
    if (!query.Step()) return std::nullopt;
    Remember(albumId, query.Text(0));
    return query.Text(0);
}

bool AlbumOwners::ClaimOrOwns(const std::string& albumId, const std::string& uid) {
    if (auto remembered = Remembered(albumId)) return *remembered == uid;
    std::lock_guard lock(_mutex);
    // Read first: an insert takes the database's write lock, which every other
    // store's writes would then wait for.
    {
        // The block ends this statement before the same SQL text is queried again below; only one
        // may be alive per text.
        auto query = _db->Query("SELECT uid FROM album_owners WHERE album_id = ?1");
        query.Bind(1, albumId);
        if (query.Step()) {
            Remember(albumId, query.Text(0));
            return query.Text(0) == uid;
        }
    }
    {
        // Losing a race is no failure: if "b" claims the album after the read above, this insert
        // for "a" changes nothing, the last read finds "b" and the call returns false.
        auto claim = _db->Query(
            "INSERT INTO album_owners (album_id, uid) VALUES (?1, ?2) "
            "ON CONFLICT DO NOTHING");
        claim.Bind(1, albumId).Bind(2, uid);
        if (!claim.Run()) return false;
    }
    auto query = _db->Query("SELECT uid FROM album_owners WHERE album_id = ?1");
    query.Bind(1, albumId);
    if (!query.Step()) return false;
    Remember(albumId, query.Text(0));
    return query.Text(0) == uid;
}

}  // namespace server
