#include "server/sqlite_database.h"

#include <sqlite3.h>

namespace server {

Statement::Statement(Database& database, sqlite3_stmt* statement)
    : _database(database), _statement(statement) {
    _failed = statement == nullptr;
}

Statement::~Statement() {
    if (!_statement) return;
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (_statement && sqlite3_bind_text64(_statement, index, text.data(), text.size(),
                                          SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
        _failed = true;
    }
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (_statement && sqlite3_bind_int64(_statement, index, value) != SQLITE_OK) _failed = true;
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (_statement && sqlite3_bind_null(_statement, index) != SQLITE_OK) _failed = true;
    return *this;
}

bool Statement::Step() {
    if (_failed) return false;
    int rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        _failed = true;
        _database.LogFailure("step");
    }
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return !_failed;
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(_statement, column);
    int size = sqlite3_column_bytes(_statement, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(_statement, column);
}

Database::~Database() {
    for (auto& [sql, statement] : _statements) sqlite3_finalize(statement);
    if (_db) sqlite3_close(_db);
}

bool Database::Open(const std::filesystem::path& file, const char* schema, const Logger& logger,
                    std::string* error) {
    _logger = &logger;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = "cannot open " + file.string() + ": " + sqlite3_errmsg(_db);
        return false;
    }
    sqlite3_busy_timeout(_db, 10000);
    // WAL lets readers of other connections go on while one writes; FULL
    // synchronisation has each commit on disk before it returns, so that what
    // the service acknowledged survives a power loss too.
    if (!Execute("PRAGMA journal_mode=WAL") || !Execute("PRAGMA synchronous=FULL") ||
        !Execute("PRAGMA foreign_keys=ON") || !Execute(schema)) {
        if (error) *error = "cannot set up " + file.string() + ": " + sqlite3_errmsg(_db);
        return false;
    }
    return true;
}

bool Database::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (_logger) _logger->Error(std::string("Database: ") + (message ? message : "failure"));
    sqlite3_free(message);
    return false;
}

Statement Database::Query(const char* sql) {
    auto found = _statements.find(std::string_view(sql));
    if (found != _statements.end()) return Statement(*this, found->second);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        LogFailure("prepare");
        return Statement(*this, nullptr);
    }
    _statements.emplace(sql, statement);
    return Statement(*this, statement);
}

std::int64_t Database::Changes() const {
    return sqlite3_changes64(_db);
}

void Database::LogFailure(std::string_view what) const {
    if (_logger) _logger->Error("Database " + std::string(what) + ": " + sqlite3_errmsg(_db));
}

Transaction::Transaction(Database& database) : _database(database) {
    _begun = _database.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (_begun && !_done) _database.Execute("ROLLBACK");
}

bool Transaction::Commit() {
    if (!_begun || _done) return false;
    _done = true;
    if (_database.Execute("COMMIT")) return true;
    _database.Execute("ROLLBACK");
    return false;
}

}  // namespace server
