#include "server/tree_store.h"

#include <optional>

#include "server/json_fields.h"

namespace server {
namespace {

constexpr SchemaStep kTreeSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS tree_leaves (
  path TEXT PRIMARY KEY,
  value TEXT NOT NULL
) WITHOUT ROWID;
)",
     R"(
CREATE TABLE IF NOT EXISTS tree_leaves (
  path TEXT COLLATE "C" PRIMARY KEY,
  value TEXT NOT NULL
);
)"},
};

std::string Join(const TreePath& path) {
    std::string joined;
    for (const auto& key : path) joined += "/" + key;
    return joined;
}

// The part of the tree a writer of `path` locks: the node under a top-level
// one that holds it. None above those: the writer locks the whole tree.
std::optional<std::string> LockedPart(const TreePath& path) {
    if (path.size() < 2) return std::nullopt;
    return Join({path[0], path[1]});
}

// Keys never hold "/", and "0" is the byte after it, so [prefix "/", prefix "0")
// is exactly the rows below the prefix.
std::string RangeEnd(const std::string& prefix) {
    return prefix + "0";
}

void Place(nlohmann::json& root, std::string_view relative, nlohmann::json leaf) {
    nlohmann::json* node = &root;
    std::size_t start = 1;  // past the leading "/"
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        if (!node->is_object()) *node = nlohmann::json::object();
        node = &(*node)[std::string(relative.substr(start, end - start))];
        start = end + 1;
    }
    *node = std::move(leaf);
}

// The index a key names when it is a plain decimal number ("0", "12"; not "012").
std::optional<std::size_t> IndexOf(const std::string& key) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key.front() == '0'))
        return std::nullopt;
    std::size_t index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return index;
}

void RestoreArrays(nlohmann::json& node) {
    if (!node.is_object()) return;
    for (auto& [key, child] : node.items()) RestoreArrays(child);
    // Distinct keys that are all indexes below the count are exactly 0..n-1.
    for (auto& [key, child] : node.items()) {
        auto index = IndexOf(key);
        if (!index || *index >= node.size()) return;
    }
    nlohmann::json array = nlohmann::json::array();
    array.get_ref<nlohmann::json::array_t&>().resize(node.size());
    for (auto& [key, child] : node.items()) array[*IndexOf(key)] = std::move(child);
    node = std::move(array);
}

// Each engine's words where they differ: the functions that spread a JSON value into rows.
struct EngineSql {
    const char* sqlite;
    const char* postgres;
};

const char* For(const Database& db, const EngineSql& sql) {
    return db.Engine() == DatabaseEngine::Postgres ? sql.postgres : sql.sqlite;
}

// Every leaf of a write in one statement, {path: leaf JSON}: one round trip
// however many children. ("WHERE true" keeps SQLite from reading ON as a join's.)
constexpr EngineSql kInsertLeaves{
    "INSERT INTO tree_leaves (path, value) SELECT key, value FROM json_each(?1) WHERE true "
    "ON CONFLICT (path) DO UPDATE SET value = excluded.value",
    "INSERT INTO tree_leaves (path, value) SELECT key, value FROM json_each_text(?1) WHERE true "
    "ON CONFLICT (path) DO UPDATE SET value = excluded.value"};
// The ancestors' paths, a JSON array; an array value (not a subquery) keeps PostgreSQL on the
// index.
constexpr EngineSql kRemoveAncestors{
    "DELETE FROM tree_leaves WHERE path IN (SELECT value FROM json_each(?1))",
    "DELETE FROM tree_leaves WHERE path = ANY(ARRAY(SELECT json_array_elements_text(?1)))"};

void CollectLeaves(const std::string& prefix, const nlohmann::json& value, nlohmann::json& leaves) {
    if (value.is_object()) {
        for (const auto& [key, child] : value.items())
            CollectLeaves(prefix + "/" + key, child, leaves);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            CollectLeaves(prefix + "/" + std::to_string(i), value[i], leaves);
    } else if (!value.is_null()) {
        leaves[prefix] = DumpJson(value);
    }
}

// Per process, beside the other stores' connections: PostgreSQL's default
// bound of 100 connections holds four processes.
constexpr std::size_t kReaders = 4;
constexpr std::size_t kWriters = 4;

}  // namespace

bool TreeStore::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    auto first = OpenDatabase(database, "tree", kTreeSchema, logger, error);
    if (!first) return false;
    if (first->Engine() == DatabaseEngine::Sqlite) {
        _db = std::move(first);
        return true;
    }
    _readers = std::make_unique<ConnectionPool>(database, "tree", kTreeSchema, logger, kReaders);
    _writers = std::make_unique<ConnectionPool>(database, "tree", kTreeSchema, logger, kWriters);
    _writers->Adopt(std::move(first));
    _commitsAtOnce = kWriters;
    return true;
}

// A writer's connection when no reader's opens.
ConnectionPool::Lease TreeStore::TakeReader() {
    if (auto reader = _readers->Take()) return reader;
    return _writers->Take();
}

std::optional<nlohmann::json> TreeStore::Read(const TreePath& path) {
    if (_readers) {
        auto reader = TakeReader();
        if (!reader) return std::nullopt;
        return ReadFrom(*reader, path);
    }
    std::lock_guard lock(_mutex);
    return ReadFrom(*_db, path);
}
std::optional<nlohmann::json> TreeStore::ReadFrom(Database& db, const TreePath& path) {
    std::string prefix = Join(path);
    nlohmann::json root;
    {
        auto exact = db.Query("SELECT value FROM tree_leaves WHERE path = ?1");
        exact.Bind(1, prefix);
        if (exact.Step()) return nlohmann::json::parse(exact.Text(0), nullptr, false);
    }
    auto below = db.Query("SELECT path, value FROM tree_leaves WHERE path > ?1 AND path < ?2");
    below.Bind(1, prefix + "/").Bind(2, RangeEnd(prefix));
    std::size_t bytes = 0;
    while (below.Step()) {
        std::string leafPath = below.Text(0);
        std::string leaf = below.Text(1);
        bytes += leafPath.size() + leaf.size();
        if (bytes > kMaxReadBytes) return std::nullopt;
        Place(root, std::string_view(leafPath).substr(prefix.size()),
              nlohmann::json::parse(leaf, nullptr, false));
    }
    RestoreArrays(root);
    return root;
}

bool TreeStore::WriteLocked(Database& db, const TreePath& path, const nlohmann::json& value) {
    std::string prefix = Join(path);
    {
        auto remove =
            db.Query("DELETE FROM tree_leaves WHERE path = ?1 OR (path > ?2 AND path < ?3)");
        remove.Bind(1, prefix).Bind(2, prefix + "/").Bind(3, RangeEnd(prefix));
        if (!remove.Run()) return false;
    }
    nlohmann::json leaves = nlohmann::json::object();
    CollectLeaves(prefix, value, leaves);
    if (leaves.empty()) return true;
    // A leaf on the way down becomes an object now.
    if (path.size() > 1) {
        nlohmann::json ancestors = nlohmann::json::array();
        std::string ancestor;
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            ancestors.push_back(ancestor += "/" + path[i]);
        auto remove = db.Query(For(db, kRemoveAncestors));
        remove.Bind(1, DumpJson(ancestors));
        if (!remove.Run()) return false;
    }
    auto insert = db.Query(For(db, kInsertLeaves));
    insert.Bind(1, DumpJson(leaves));
    return insert.Run();
}

struct TreeStore::Change {
    const TreePath& path;
    const std::vector<std::pair<TreePath, nlohmann::json>>& children;
    bool taken = false;  // by a commit
    bool done = false;
    bool ok = false;
};

bool TreeStore::Write(const TreePath& path, const nlohmann::json& value) {
    return Update(path, {{TreePath{}, value}});
}

bool TreeStore::Update(const TreePath& path,
                       const std::vector<std::pair<TreePath, nlohmann::json>>& children) {
    Change change{path, children};
    return Commit(change);
}

bool TreeStore::Apply(Database& db, const Change& change, bool alone) {
    auto writeAll = [&] {
        for (const auto& [relative, value] : change.children) {
            TreePath full = change.path;
            full.insert(full.end(), relative.begin(), relative.end());
            if (!WriteLocked(db, full, value)) return false;
        }
        return true;
    };
    // Alone in its commit, a change that fails rolls the transaction back.
    if (alone) return writeAll();
    // A savepoint per change, so that one that fails leaves the others of its commit.
    if (!db.Execute("SAVEPOINT change")) return false;
    bool ok = writeAll();
    if (!ok) db.Execute("ROLLBACK TO change");
    return db.Execute("RELEASE change") && ok;
}

// The parts a batch of changes writes; none when one of them locks the whole tree.
std::vector<std::string> TreeStore::LockedParts(const std::vector<Change*>& batch) {
    std::vector<std::string> parts;
    for (const auto* change : batch) {
        for (const auto& [relative, value] : change->children) {
            TreePath full = change->path;
            full.insert(full.end(), relative.begin(), relative.end());
            auto part = LockedPart(full);
            if (!part) return {};
            parts.push_back(std::move(*part));
        }
    }
    return parts;
}

void TreeStore::CommitOn(Database& db, const std::vector<Change*>& batch) {
    Transaction transaction(db, LockedParts(batch));
    bool begun = transaction.Begun();
    const bool alone = batch.size() == 1;
    for (auto* each : batch) each->ok = begun && Apply(db, *each, alone);
    if (begun && _writesMade) _writesMade();
    // A lone change that failed is rolled back (on scope exit), not committed in part.
    bool commit = begun && !(alone && !batch.front()->ok);
    if (!commit || !transaction.Commit()) {
        for (auto* each : batch) each->ok = false;
    }
}

void TreeStore::CommitBatch(const std::vector<Change*>& batch) {
    if (_writers) {
        if (auto writer = _writers->Take()) return CommitOn(*writer, batch);
        for (auto* each : batch) each->ok = false;
        return;
    }
    std::lock_guard lock(_mutex);
    CommitOn(*_db, batch);
}

bool TreeStore::Commit(Change& change) {
    std::unique_lock queue(_queueMutex);
    _queue.push_back(&change);
    while (!change.done) {
        if (change.taken || _commitsUnderWay == _commitsAtOnce) {
            _committed.wait(queue);
            continue;
        }
        ++_commitsUnderWay;
        std::vector<Change*> batch;
        batch.swap(_queue);
        for (auto* each : batch) each->taken = true;
        queue.unlock();
        CommitBatch(batch);
        queue.lock();
        for (auto* each : batch) each->done = true;
        --_commitsUnderWay;
        _committed.notify_all();
    }
    return change.ok;
}

}  // namespace server
