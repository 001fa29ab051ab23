/*
 * Keeps short links in one table, found by request key when a link is made and by suffix when one
 * is followed. Open must succeed before Create or Find, which work through the handle it sets. One
 * mutex is held for the whole of each call, so the threads of this process take turns at the
 * database.
 */
#include "server/link_store.h"

#include "server/crypto.h"

namespace server {
namespace {

constexpr SchemaStep kLinkSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS short_links (
  suffix TEXT PRIMARY KEY,
  request_key TEXT NOT NULL UNIQUE,
  link TEXT NOT NULL,
  title TEXT NOT NULL,
  description TEXT NOT NULL,
  image TEXT NOT NULL,
  created BIGINT NOT NULL
);
)"},
};

}  // namespace

bool LinkStore::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "short_links", kLinkSchema, logger, error);
    return _db != nullptr;
}

std::optional<std::string> LinkStore::Create(const std::string& requestKey,
                                             std::size_t suffixLength, const ShortLink& link,
                                             std::int64_t nowMillis) {
    std::lock_guard lock(_mutex);
    // A taken suffix (only likely for short ones) is drawn again; the same
    // request made meanwhile by another process is found on the next round.
    for (int attempt = 0; attempt < 8; ++attempt) {
        {
            auto known = _db->Query("SELECT suffix FROM short_links WHERE request_key = ?1");
            known.Bind(1, requestKey);
            // A known key returns its stored suffix and leaves the row as it is: `link`,
            // `suffixLength` and `nowMillis` then go unused.
            if (known.Step()) return known.Text(0);
            if (known.Failed()) return std::nullopt;
        }
        std::string suffix = RandomAlphanumeric(suffixLength);
        auto insert = _db->Query(
            "INSERT INTO short_links (suffix, request_key, link, title, description, image, "
            "created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING");
        insert.Bind(1, suffix).Bind(2, requestKey).Bind(3, link.link).Bind(4, link.title);
        insert.Bind(5, link.description).Bind(6, link.image).Bind(7, nowMillis);
        if (!insert.Run()) return std::nullopt;
        // The conflict clause names no column, so a clash on `suffix` or on `request_key` still
        // runs successfully, with zero rows changed.
        if (_db->Changes() > 0) return suffix;
    }
    // Eight rounds without an insert end like a database failure, with no suffix.
    return std::nullopt;
}

std::optional<ShortLink> LinkStore::Find(const std::string& suffix) {
    std::lock_guard lock(_mutex);
    auto query =
        _db->Query("SELECT link, title, description, image FROM short_links WHERE suffix = ?1");
    query.Bind(1, suffix);
    if (!query.Step()) return std::nullopt;
    return ShortLink{suffix, query.Text(0), query.Text(1), query.Text(2), query.Text(3)};
}

}  // namespace server
