#pragma once
// Push messages across the processes of a deployment: a message queued in the
// database by one process wakes the streams open on every other. PostgreSQL's
// LISTEN/NOTIFY carries the wake-up; the message itself stays in the database,
// so a missed wake-up costs delay (a stream looks again at its next keep-alive),
// never a message. One thread of its own waits on its own connection and
// only calls `arrived`, which must be safe from any thread; after a lost
// connection it reconnects and calls `arrived` once for what it missed.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/logger.h"

namespace server {

class PostgresConnection;

class PushFanOut {
  public:
    PushFanOut(std::string databaseUrl, const Logger& logger, std::function<void()> arrived);
    ~PushFanOut();
    PushFanOut(const PushFanOut&) = delete;
    PushFanOut& operator=(const PushFanOut&) = delete;

    // Listens before it returns, so nothing announced afterwards is missed.
    bool Start(std::string* error);
    // Tells every process (this one too) that a message was committed.
    void Announce();
    void Stop();

  private:
    void Listen();
    bool Subscribe(PostgresConnection& connection);
    // Waits up to `millis` unless Stop comes first; false once stopping.
    bool Pause(int millis);

    const std::string _databaseUrl;
    const Logger& _logger;
    const std::function<void()> _arrived;
    int _stopEvent = -1;  // readable once Stop is called
    std::unique_ptr<PostgresConnection> _listening;
    std::mutex _announcingMutex;
    std::unique_ptr<PostgresConnection> _announcing;
    std::thread _listener;
};

}  // namespace server
