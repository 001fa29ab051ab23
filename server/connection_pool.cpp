/*
 * Lends out database connections and gets them back through the Lease destructor. _open counts
 * idle, lent and still opening connections alike, so lending and giving back leave it unchanged.
 * The pool must outlive its leases, which point to it.
 */
#include "server/connection_pool.h"

namespace server {

ConnectionPool::Lease::~Lease() {
    if (_database) _pool->GiveBack(std::move(_database));
}

ConnectionPool::ConnectionPool(std::string database, std::string store,
                               std::span<const SchemaStep> schema, const Logger& logger,
                               std::size_t bound)
    : _database(std::move(database)),
      _store(std::move(store)),
      _schema(schema),
      _logger(logger),
      _bound(bound) {}

ConnectionPool::Lease ConnectionPool::Take() {
    std::unique_lock lock(_mutex);
    _freed.wait(lock, [this] { return !_idle.empty() || _open < _bound; });
    if (!_idle.empty()) {
        auto database = std::move(_idle.back());
        _idle.pop_back();
        return Lease(*this, std::move(database));
    }
    // Counted before the lock is dropped: with 3 of 4 open, two callers arriving together cannot
    // both open one.
    ++_open;
    lock.unlock();
    // Opened outside the lock: the others' connections stay free meanwhile.
    std::string error;
    auto opened = OpenDatabase(_database, _store, _schema, _logger, &error);
    if (opened) return Lease(*this, std::move(opened));
    _logger.Error("Database: " + error);
    lock.lock();
    --_open;
    // The slot is free again, so one waiter may try to open a connection itself.
    _freed.notify_one();
    return {};
}

void ConnectionPool::Adopt(std::unique_ptr<Database> database) {
    std::lock_guard lock(_mutex);
    ++_open;
    _idle.push_back(std::move(database));
    _freed.notify_one();
}

void ConnectionPool::GiveBack(std::unique_ptr<Database> database) {
    std::lock_guard lock(_mutex);
    _idle.push_back(std::move(database));
    _freed.notify_one();
}

}  // namespace server
