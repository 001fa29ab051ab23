#pragma once
// Analytics events as they arrived, for the listing of the admin tools.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/sqlite_database.h"

namespace server {

struct AnalyticsEvent {
    std::int64_t time = 0;  // milliseconds
    std::string appInstanceId;
    std::string name;
    nlohmann::json params;
};

class EventStore {
  public:
    bool Open(const std::filesystem::path& file, const Logger& logger, std::string* error);
    // All or none.
    bool Add(const std::vector<AnalyticsEvent>& events);
    // The latest `limit` events, oldest first.
    std::optional<std::vector<AnalyticsEvent>> Latest(std::int64_t limit);

  private:
    std::mutex _mutex;
    Database _db;
};

}  // namespace server
