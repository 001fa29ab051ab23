#pragma once
// Connections of one store for work that may run side by side (reads on
// PostgreSQL), opened as they are needed up to a bound per process; past it a
// caller waits for one to come free. Each serves one caller at a time.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

class ConnectionPool {
  public:
    // A connection in use, given back when the lease goes out of scope.
    class Lease {
      public:
        Lease() = default;
        Lease(ConnectionPool& pool, std::unique_ptr<Database> database)
            : _pool(&pool), _database(std::move(database)) {}
        ~Lease();
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;

        explicit operator bool() const { return _database != nullptr; }
        Database& operator*() const { return *_database; }

      private:
        ConnectionPool* _pool = nullptr;
        std::unique_ptr<Database> _database;
    };

    // As OpenDatabase; the logger must outlive the pool.
    ConnectionPool(std::string database, std::string store, std::span<const SchemaStep> schema,
                   const Logger& logger, std::size_t bound);

    // An empty lease (logged) when a new connection cannot be opened.
    Lease Take();
    // A connection opened already (to report why it did not open) joins the pool.
    void Adopt(std::unique_ptr<Database> database);

  private:
    void GiveBack(std::unique_ptr<Database> database);

    const std::string _database;
    const std::string _store;
    const std::span<const SchemaStep> _schema;
    const Logger& _logger;
    const std::size_t _bound;

    std::mutex _mutex;
    std::condition_variable _freed;
    std::vector<std::unique_ptr<Database>> _idle;
    std::size_t _open = 0;
};

}  // namespace server
