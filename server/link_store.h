#pragma once
// Short links: the suffix, the long link and the social texts of its preview.
// The same request always maps to the same suffix.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/database.h"

namespace server {

struct ShortLink {
    std::string suffix;
    std::string link;
    std::string title;
    std::string description;
    std::string image;
};

class LinkStore {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    // The suffix of the request `requestKey` (a digest of it): the one it got
    // before, or a new one of `suffixLength` characters.
    std::optional<std::string> Create(const std::string& requestKey, std::size_t suffixLength,
                                      const ShortLink& link, std::int64_t nowMillis);
    std::optional<ShortLink> Find(const std::string& suffix);

  private:
    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
