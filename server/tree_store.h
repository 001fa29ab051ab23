#pragma once
// The JSON tree in the database. Each leaf (string, number, boolean) is one row keyed by
// its path "/a/b/c"; a subtree is the range of rows below its path, so reads and
// writes touch only that subtree. Objects and null are never stored: a node
// exists while some leaf below it does. Writers lock what they write (on
// PostgreSQL): those of different nodes under the top-level ones ("/albums/a1",
// "/users/u1") run at once; one above them (the root, "/albums") runs alone.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "server/connection_pool.h"
#include "server/database.h"

namespace server {

using TreePath = std::vector<std::string>;

// One read is bounded so that a wide node cannot hold the store for long.
inline constexpr std::size_t kMaxReadBytes = 16 << 20;

class TreeStore {
  public:
    // `database`: a SQLite file or a PostgreSQL address ("postgres://...").
    bool Open(const std::string& database, const Logger& logger, std::string* error);

    // null when nothing is stored at or below the path. Objects whose keys are
    // exactly 0..n-1 come back as arrays, as they were written. nullopt when it
    // is more than one read may return (kMaxReadBytes of paths and leaves).
    std::optional<nlohmann::json> Read(const TreePath& path);
    // Replaces the node; null or {} removes it.
    bool Write(const TreePath& path, const nlohmann::json& value);
    // Replaces each named descendant, all or none.
    bool Update(const TreePath& path,
                const std::vector<std::pair<TreePath, nlohmann::json>>& children);

    // Runs inside each commit's transaction once its writes are made, before
    // it commits (on PostgreSQL several at once); tests hold a transaction open with it.
    void OnWritesMade(std::function<void()> hook) { _writesMade = std::move(hook); }

  private:
    struct Change;

    // Writers arriving while the commits under way fill every connection share
    // the next one: each commit waits for the disk, and one wait then serves
    // them all. SQLite takes one commit at a time, PostgreSQL one per writer.
    bool Commit(Change& change);
    void CommitBatch(const std::vector<Change*>& batch);
    void CommitOn(Database& db, const std::vector<Change*>& batch);
    // False when a change failed to apply (none of the batch is then kept).
    bool CommitTogether(Database& db, std::span<Change* const> batch);
    static std::vector<std::string> LockedParts(std::span<Change* const> batch);
    static bool Apply(Database& db, const Change& change);
    static bool WriteLocked(Database& db, const TreePath& path, const nlohmann::json& value);

    static std::optional<nlohmann::json> ReadFrom(Database& db, const TreePath& path);

    std::mutex _mutex;  // _db
    // SQLite: the one connection, for reads and writes (readers of their own
    // slowed 1,000 clients' reads on two cores).
    std::unique_ptr<Database> _db;
    // PostgreSQL: reads, so that they need not wait for the commits under way,
    // and writers, so that one batch's round trips and flush overlap another's.
    std::unique_ptr<ConnectionPool> _readers;
    std::unique_ptr<ConnectionPool> _writers;
    std::size_t _commitsAtOnce = 1;
    std::function<void()> _writesMade;

    std::mutex _queueMutex;
    std::condition_variable _committed;
    std::vector<Change*> _queue;
    std::size_t _commitsUnderWay = 0;
};

}  // namespace server
