#include "server/push_hub.h"

#include <algorithm>

#include "server/crypto.h"

namespace server {
namespace {

constexpr SchemaStep kPushSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS push_devices (
  token TEXT PRIMARY KEY,
  platform TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS push_messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  token TEXT NOT NULL,
  payload TEXT NOT NULL,
  created INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS push_messages_by_token ON push_messages(token, id);
)",
     R"(
CREATE TABLE IF NOT EXISTS push_devices (
  token TEXT PRIMARY KEY,
  platform TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS push_messages (
  id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  token TEXT NOT NULL,
  payload TEXT NOT NULL,
  created BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS push_messages_by_token ON push_messages(token, id);
)"},
};

}  // namespace

bool PushHub::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "push", kPushSchema, logger, error);
    return _db != nullptr;
}

std::optional<std::string> PushHub::Register(const std::string& platform, std::int64_t nowMillis) {
    std::string token = RandomBase64Url(32);
    std::lock_guard lock(_mutex);
    auto insert =
        _db->Query("INSERT INTO push_devices (token, platform, created) VALUES (?1, ?2, ?3)");
    insert.Bind(1, token).Bind(2, platform).Bind(3, nowMillis);
    if (!insert.Run()) return std::nullopt;
    return token;
}

bool PushHub::IsRegistered(const std::string& token) {
    std::lock_guard lock(_mutex);
    auto query = _db->Query("SELECT 1 FROM push_devices WHERE token = ?1");
    query.Bind(1, token);
    return query.Step();
}

SendResult PushHub::Send(const std::string& token, const std::string& payload,
                         std::int64_t nowMillis) {
    {
        std::lock_guard lock(_mutex);
        {
            auto query = _db->Query("SELECT 1 FROM push_devices WHERE token = ?1");
            query.Bind(1, token);
            if (!query.Step()) return SendResult::Unregistered;
        }
        Transaction transaction(*_db);
        auto insert =
            _db->Query("INSERT INTO push_messages (token, payload, created) VALUES (?1, ?2, ?3)");
        insert.Bind(1, token).Bind(2, payload).Bind(3, nowMillis);
        // Runs after the insert so that the new row counts: with 100 waiting, the new one makes
        // 101 and the oldest goes.
        auto trim = _db->Query(
            "DELETE FROM push_messages WHERE token = ?1 AND id NOT IN "
            "(SELECT id FROM push_messages WHERE token = ?1 ORDER BY id DESC LIMIT ?2)");
        trim.Bind(1, token).Bind(2, kKeptPerDevice);
        // Covers all devices, so messages for a device that no longer connects are cleared by
        // sends to others.
        auto expire = _db->Query("DELETE FROM push_messages WHERE created < ?1");
        expire.Bind(1, nowMillis - kKeptMillis);
        if (!transaction.Begun() || !insert.Run() || !trim.Run() || !expire.Run() ||
            !transaction.Commit()) {
            return SendResult::Failed;
        }
    }
    // Wakes every wait because they share one condition variable and notify_one could pick another
    // device's stream. The mutex is already released, so the hook may take its time or call Wake
    // without a deadlock.
    _arrived.notify_all();
    if (_announce) _announce();
    return SendResult::Sent;
}

// The caller must hold the mutex.
std::vector<PushMessage> PushHub::TakeLocked(const std::string& token, std::int64_t nowMillis) {
    std::vector<PushMessage> messages;
    {
        // A look first, so that waking streams with nothing waiting take no write lock.
        auto waiting = _db->Query("SELECT 1 FROM push_messages WHERE token = ?1 LIMIT 1");
        waiting.Bind(1, token);
        if (!waiting.Step()) return messages;
    }
    // Taken and removed in one statement: a stream of the same device in
    // another process cannot take them too.
    auto take =
        _db->Query("DELETE FROM push_messages WHERE token = ?1 RETURNING id, payload, created");
    take.Bind(1, token);
    while (take.Step()) {
        // Expired rows are deleted with the rest but not delivered; a message exactly 28 days old
        // still is.
        if (take.Int(2) >= nowMillis - kKeptMillis) messages.push_back({take.Int(0), take.Text(1)});
    }
    // After a failed delete the rows may still be queued, and returning those already read could
    // deliver them twice.
    if (take.Failed()) return {};
    // RETURNING promises no order, so oldest first has to be made here.
    std::sort(messages.begin(), messages.end(),
              [](const PushMessage& a, const PushMessage& b) { return a.id < b.id; });
    return messages;
}

std::vector<PushMessage> PushHub::Take(const std::string& token, std::int64_t nowMillis,
                                       std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    // Fixed once, so wake-ups meant for other devices do not lengthen the wait.
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (_stopped) return {};
        auto messages = TakeLocked(token, nowMillis);
        if (!messages.empty()) return messages;
        // Sleeping releases the mutex, which lets Send and Stop in. A message that arrives just as
        // the time runs out stays queued for the next Take.
        if (_arrived.wait_until(lock, deadline) == std::cv_status::timeout) return {};
    }
}

void PushHub::AnnounceThrough(std::function<void()> announce) {
    // Takes no lock, and Send reads the hook without one, so it must not be changed while sends
    // may run.
    _announce = std::move(announce);
}

void PushHub::Wake() {
    // Taken so that a wait between its look and its sleep cannot miss this.
    { std::lock_guard lock(_mutex); }
    _arrived.notify_all();
}

void PushHub::Stop() {
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _arrived.notify_all();
}

bool PushHub::Stopped() {
    std::lock_guard lock(_mutex);
    return _stopped;
}

}  // namespace server
