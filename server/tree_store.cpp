#include "server/tree_store.h"

#include <optional>
#include <span>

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
    // For "/a/b" the range runs from "/a/b/" to "/a/b0": "/a/b/c" is inside, while the siblings
    // "/a/b-x" and "/a/b2" fall before and after it.
    return prefix + "0";
}

// Goes down one key at a time, making objects on the way. For "/a/b" start is 1, 3 and then 5,
// past the size of 4; an empty relative path sets the root itself.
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
    // At most nine digits, so the number stays below 1,000,000,000 and cannot overflow.
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key.front() == '0'))
        return std::nullopt;
    std::size_t index = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    return index;
}

// Children are converted before their parent. {"0": x, "1": y} becomes [x, y]; {"0": x, "2": y}
// stays an object, as 2 is not below the count of 2.
void RestoreArrays(nlohmann::json& node) {
    if (!node.is_object()) return;
    for (auto& [key, child] : node.items()) RestoreArrays(child);
    // Distinct keys that are all indexes below the count are exactly 0..n-1.
    for (auto& [key, child] : node.items()) {
        auto index = IndexOf(key);
        if (!index || *index >= node.size()) return;
    }
    nlohmann::json array = nlohmann::json::array();
    // Sized beforehand because the keys come in text order, "10" before "2".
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
// The node, the rows below it and its ancestors (a JSON array of paths), which
// stop being leaves when it gets some; an array value (not a subquery) keeps
// PostgreSQL on the index.
constexpr EngineSql kRemoveNode{
    "DELETE FROM tree_leaves WHERE path = ?1 OR (path > ?2 AND path < ?3) OR "
    "path IN (SELECT value FROM json_each(?4))",
    "DELETE FROM tree_leaves WHERE path = ?1 OR (path > ?2 AND path < ?3) OR "
    "path = ANY(ARRAY(SELECT json_array_elements_text(?4)))"};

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

std::optional<nlohmann::json> TreeStore::Read(const TreePath& path) {
    if (_readers) {
        if (auto reader = _readers->Take()) return ReadFrom(*reader, path);
        // No reader's connection opens: a writer's serves.
        auto writer = _writers->Take();
        if (!writer) return std::nullopt;
        return ReadFrom(*writer, path);
    }
    std::lock_guard lock(_mutex);
    return ReadFrom(*_db, path);
}

std::optional<nlohmann::json> TreeStore::ReadFrom(Database& db, const TreePath& path) {
    std::string prefix = Join(path);
    nlohmann::json root;
    // The leaf at the path or the leaves below it (never both), in one statement.
    auto rows = db.Query(
        "SELECT path, value FROM tree_leaves WHERE path = ?1 OR (path > ?2 AND path < ?3)");
    rows.Bind(1, prefix).Bind(2, prefix + "/").Bind(3, RangeEnd(prefix));
    std::size_t bytes = 0;
    while (rows.Step()) {
        std::string leafPath = rows.Text(0);
        std::string leaf = rows.Text(1);
        if (leafPath == prefix) return nlohmann::json::parse(leaf, nullptr, false);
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
    nlohmann::json leaves = nlohmann::json::object();
    CollectLeaves(prefix, value, leaves);
    nlohmann::json ancestors = nlohmann::json::array();
    if (!leaves.empty()) {
        std::string ancestor;
        for (std::size_t i = 0; i + 1 < path.size(); ++i)
            ancestors.push_back(ancestor += "/" + path[i]);
    }
    {
        auto remove = db.Query(For(db, kRemoveNode));
        remove.Bind(1, prefix).Bind(2, prefix + "/").Bind(3, RangeEnd(prefix));
        remove.Bind(4, DumpJson(ancestors));
        if (!remove.Run()) return false;
    }
    if (leaves.empty()) return true;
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

bool TreeStore::Apply(Database& db, const Change& change) {
    for (const auto& [relative, value] : change.children) {
        TreePath full = change.path;
        full.insert(full.end(), relative.begin(), relative.end());
        if (!WriteLocked(db, full, value)) return false;
    }
    return true;
}

// The parts a batch of changes writes; none when one of them locks the whole tree.
std::vector<std::string> TreeStore::LockedParts(std::span<Change* const> batch) {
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
    if (CommitTogether(db, batch) || batch.size() == 1) return;
    // The change that failed took the transaction with it: each again alone,
    // so that it fails alone. (Rare: a savepoint per change would cost every
    // commit two more statements.)
    for (auto* each : batch) CommitTogether(db, std::span(&each, 1));
}

bool TreeStore::CommitTogether(Database& db, std::span<Change* const> batch) {
    Transaction transaction(db, LockedParts(batch));
    bool applied = true;
    if (transaction.Begun()) {
        for (auto* each : batch) applied = applied && Apply(db, *each);
        if (applied && _writesMade) _writesMade();
    }
    // Rolled back on scope exit unless committed: a change is never kept in part.
    bool committed = transaction.Begun() && applied && transaction.Commit();
    for (auto* each : batch) each->ok = committed;
    return applied;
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
