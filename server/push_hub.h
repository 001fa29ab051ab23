#pragma once
// Push messages: registered devices, the messages waiting for each (kept in
// the database: up to 100 per device, for 28 days) and the wake-up of open streams
// when one arrives, so delivery needs no polling.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

struct PushMessage {
    std::int64_t id = 0;
    std::string payload;  // the JSON of one server-sent event
};

enum class SendResult { Sent, Unregistered, Failed };

class PushHub {
  public:
    static constexpr std::int64_t kKeptPerDevice = 100;
    static constexpr std::int64_t kKeptMillis = 28LL * 24 * 3600 * 1000;

    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    std::optional<std::string> Register(const std::string& platform, std::int64_t nowMillis);
    bool IsRegistered(const std::string& token);
    SendResult Send(const std::string& token, const std::string& payload, std::int64_t nowMillis);

    // The device's waiting messages, oldest first, taken off the queue so that a
    // second stream of the same device does not deliver them again. Waits up to
    // `timeout` for one when there are none; empty on timeout and after Stop.
    std::vector<PushMessage> Take(const std::string& token, std::int64_t nowMillis,
                                  std::chrono::milliseconds timeout);
    // Called after each message is queued, for the other processes of a
    // deployment to hear of it; set before the first Send.
    void AnnounceThrough(std::function<void()> announce);
    // Another process queued a message: waits look again. Safe from any thread.
    void Wake();
    // Ends every wait, now and later.
    void Stop();
    bool Stopped();

  private:
    std::vector<PushMessage> TakeLocked(const std::string& token, std::int64_t nowMillis);

    std::mutex _mutex;
    std::condition_variable _arrived;
    bool _stopped = false;
    std::function<void()> _announce;
    std::unique_ptr<Database> _db;
};

}  // namespace server
