/*
 * Appends batches of analytics events to one table and reads back the newest of them. Params
 * travel as JSON text, written by Add and parsed again by Latest. Both share one connection under
 * _mutex, and Open must have succeeded before.
 */
#include "server/event_store.h"

#include "server/json_fields.h"

namespace server {
namespace {

constexpr SchemaStep kEventSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS analytics_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  time INTEGER NOT NULL,
  app_instance_id TEXT NOT NULL,
  name TEXT NOT NULL,
  params TEXT NOT NULL
);
)",
     R"(
CREATE TABLE IF NOT EXISTS analytics_events (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  time BIGINT NOT NULL,
  app_instance_id TEXT NOT NULL,
  name TEXT NOT NULL,
  params TEXT NOT NULL
);
)"},
};

}  // namespace

bool EventStore::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "analytics_events", kEventSchema, logger, error);
    return _db != nullptr;
}

bool EventStore::Add(const std::vector<AnalyticsEvent>& events) {
    std::lock_guard lock(_mutex);
    // Any early return below rolls back the rows inserted so far.
    Transaction transaction(*_db);
    if (!transaction.Begun()) return false;
    for (const auto& event : events) {
        auto insert = _db->Query(
            "INSERT INTO analytics_events (time, app_instance_id, name, params) "
            "VALUES (?1, ?2, ?3, ?4)");
        insert.Bind(1, event.time).Bind(2, event.appInstanceId).Bind(3, event.name);
        insert.Bind(4, DumpJson(event.params));
        if (!insert.Run()) return false;
    }
    return transaction.Commit();
}

std::optional<std::vector<AnalyticsEvent>> EventStore::Latest(std::int64_t limit) {
    std::lock_guard lock(_mutex);
    // The inner query picks the newest rows, the outer one turns them round: of ids 1 to 5 with
    // limit 2 it takes 5, 4 and returns 4, 5.
    auto query = _db->Query(
        "SELECT time, app_instance_id, name, params FROM (SELECT * FROM analytics_events "
        "ORDER BY id DESC LIMIT ?1) AS latest ORDER BY id");
    query.Bind(1, limit);
    std::vector<AnalyticsEvent> events;
    while (query.Step()) {
        events.push_back({query.Int(0), query.Text(1), query.Text(2),
                          nlohmann::json::parse(query.Text(3), nullptr, false)});
    }
    // Step also returns false on failure, so a list cut short is dropped here.
    if (query.Failed()) return std::nullopt;
    return events;
}

}  // namespace server
