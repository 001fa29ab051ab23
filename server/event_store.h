#pragma once
// Analytics events as they arrived, for the listing of the admin tools.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

struct AnalyticsEvent {
    std::int64_t time = 0;  // milliseconds
    std::string appInstanceId;
    std::string name;
    nlohmann::json params;
};

class EventStore {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);
    // All or none.
    bool Add(const std::vector<AnalyticsEvent>& events);
    // The latest `limit` events, oldest first.
    std::optional<std::vector<AnalyticsEvent>> Latest(std::int64_t limit);

  private:
    std::mutex _mutex;
    std::unique_ptr<Database> _db;
};

}  // namespace server
