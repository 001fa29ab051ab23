#include "server/postgres_database.h"

#include <algorithm>

namespace server {
namespace {

// The stores write "?1"; PostgreSQL numbers its parameters "$1". The SQL texts
// are constants without "?" elsewhere.
std::string PostgresPlaceholders(std::string_view sql) {
    std::string translated(sql);
    for (std::size_t i = 0; i + 1 < translated.size(); ++i) {
        if (translated[i] == '?' && translated[i + 1] >= '0' && translated[i + 1] <= '9') {
            translated[i] = '$';
        }
    }
    return translated;
}

// A stable number for an advisory lock: FNV-1a of the writer's name.
std::int64_t LockKey(std::string_view writer) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : writer) hash = (hash ^ c) * 1099511628211ULL;
    return static_cast<std::int64_t>(hash);
}

}  // namespace

class PostgresStatement final : public PreparedStatement {
  public:
    PostgresStatement(std::string name, std::string sql)
        : _name(std::move(name)), _sql(std::move(sql)) {}

    bool Bind(int index, std::string_view text) override { return Place(index, std::string(text)); }
    bool Bind(int index, std::int64_t value) override {
        return Place(index, std::to_string(value));
    }
    bool BindNull(int index) override { return Place(index, std::nullopt); }

    StepResult Step() override {
        if (!_ran) {
            _ran = true;
            _result = _database->Run(*this);
            if (!_result.Ok()) return StepResult::Failed;
            _row = 0;
        } else {
            ++_row;
        }
        return _row < _result.Rows() ? StepResult::Row : StepResult::Done;
    }

    std::string Text(int column) const override { return _result.Text(_row, column); }
    std::int64_t Int(int column) const override { return _result.Int(_row, column); }

    void Reset() override {
        _values.clear();
        _result = PostgresResult();
        _ran = false;
        _row = 0;
    }

  private:
    friend class PostgresDatabase;

    bool Place(int index, SqlValue value) {
        if (index < 1) return false;
        if (_values.size() < static_cast<std::size_t>(index)) _values.resize(index);
        _values[index - 1] = std::move(value);
        return true;
    }

    PostgresDatabase* _database = nullptr;
    std::string _name;
    std::string _sql;
    bool _prepared = false;  // on the current connection
    std::vector<SqlValue> _values;
    PostgresResult _result;
    bool _ran = false;
    int _row = 0;
};

PostgresDatabase::PostgresDatabase(std::unique_ptr<PostgresConnection> connection,
                                   std::string store, const Logger& logger)
    : _connection(std::move(connection)), _store(std::move(store)), _logger(logger) {}

PostgresDatabase::~PostgresDatabase() = default;

std::unique_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& url,
                                                         std::string_view store,
                                                         const Logger& logger, std::string* error) {
    auto connection = PostgresConnection::Connect(url, error);
    if (!connection) return nullptr;
    return std::unique_ptr<PostgresDatabase>(
        new PostgresDatabase(std::move(connection), std::string(store), logger));
}

bool PostgresDatabase::Usable() {
    if (!_connection->Broken()) return true;
    if (_inTransaction) {
        _lastError = "the connection to the database was lost";
        return false;
    }
    if (!_connection->Reconnect()) {
        _lastError = "the database cannot be reached again";
        _logger.Error("Database: " + _lastError);
        return false;
    }
    for (auto& [sql, statement] : _statements) statement->_prepared = false;
    _logger.Info("Database: connected again");
    return true;
}

template <typename Attempt>
PostgresResult PostgresDatabase::Send(Attempt attempt) {
    if (!Usable()) return PostgresResult(_lastError);
    auto result = attempt();
    // A connection the server dropped while it lay idle shows only when used:
    // once more on a new one, unless a transaction was under way on it.
    if (!result.Ok() && _connection->Broken() && !_inTransaction && Usable()) result = attempt();
    return result;
}

bool PostgresDatabase::Check(const PostgresResult& result) {
    if (result.Ok()) {
        _changes = result.Affected();
        return true;
    }
    _lastError = result.Error();
    _logger.Error("Database: " + _lastError);
    return false;
}

bool PostgresDatabase::Execute(const char* sql) {
    return Check(Send([&] { return _connection->Execute(sql); }));
}

PreparedStatement* PostgresDatabase::Prepare(const char* sql) {
    auto found = _statements.find(std::string_view(sql));
    if (found != _statements.end()) return found->second.get();
    auto& kept = _statements[sql];
    kept = std::make_unique<PostgresStatement>("s" + std::to_string(_statements.size()),
                                               PostgresPlaceholders(sql));
    kept->_database = this;
    return kept.get();
}

PostgresResult PostgresDatabase::Run(PostgresStatement& statement) {
    auto result = Send([&] {
        if (!statement._prepared) {
            auto prepared = _connection->Prepare(statement._name, statement._sql.c_str());
            if (!prepared.Ok()) return prepared;
            statement._prepared = true;
        }
        return _connection->RunPrepared(statement._name, statement._values);
    });
    Check(result);
    return result;
}

bool PostgresDatabase::BeginLocked(const char* sql, const std::vector<SqlValue>& values) {
    if (!Execute("BEGIN")) return false;
    _inTransaction = true;
    if (!Check(_connection->Query(sql, values))) {
        Rollback();
        return false;
    }
    return true;
}

bool PostgresDatabase::Begin(std::string_view writer) {
    return BeginLocked("SELECT pg_advisory_xact_lock($1)",
                       {std::to_string(LockKey(writer.empty() ? _store : writer))});
}

bool PostgresDatabase::BeginParts(std::span<const std::string> parts) {
    if (parts.empty()) return Begin({});
    std::vector<std::int64_t> keys;
    for (const auto& part : parts) keys.push_back(LockKey(_store + "/" + part));
    // Every writer takes its parts' locks in one order (by key), so that no two
    // wait for each other; the store's lock is shared among them.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::string array = "{";
    for (auto key : keys) array += (array.size() > 1 ? "," : "") + std::to_string(key);
    array += "}";
    // One statement for both: one round trip fewer per commit.
    return BeginLocked(
        "SELECT pg_advisory_xact_lock_shared($1), (SELECT count(*) FROM (SELECT "
        "pg_advisory_xact_lock(key) FROM unnest($2::bigint[]) WITH ORDINALITY AS taken(key, n) "
        "ORDER BY n) AS locked)",
        {std::to_string(LockKey(_store)), array});
}

bool PostgresDatabase::Commit() {
    auto result = Send([&] { return _connection->Execute("COMMIT"); });
    _inTransaction = false;
    if (!Check(result)) return false;
    // The server answers the COMMIT of a transaction that failed with a rollback.
    if (result.Command() == "COMMIT") return true;
    _lastError = "the transaction failed and was rolled back";
    _logger.Error("Database: " + _lastError);
    return false;
}

bool PostgresDatabase::Rollback() {
    bool ok = Execute("ROLLBACK");
    _inTransaction = false;
    return ok;
}

}  // namespace server
