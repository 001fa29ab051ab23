/*
 * Wraps one SQLite connection and the statements prepared on it. Open configures the connection
 * before handing it out; after that, SQL runs either directly through Execute or through
 * statements that Prepare caches by their text. Statements keep a reference to their database for
 * logging, and the database owns them, so they never outlive it. Failures are logged at the point
 * they occur and returned as false, null or Failed.
 */
#include "server/sqlite_database.h"

#include <sqlite3.h>

namespace server {

class SqliteStatement final : public PreparedStatement {
  public:
    SqliteStatement(SqliteDatabase& database, sqlite3_stmt* statement)
        : _database(database), _statement(statement) {}
    ~SqliteStatement() override { sqlite3_finalize(_statement); }

    bool Bind(int index, std::string_view text) override {
        // SQLITE_TRANSIENT has SQLite copy the text during the call, so the view may end before
        // the statement runs. Parameter indexes start at 1, while the columns read below start at
        // 0.
        return sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8) == SQLITE_OK;
    }
    bool Bind(int index, std::int64_t value) override {
        return sqlite3_bind_int64(_statement, index, value) == SQLITE_OK;
    }
    bool BindNull(int index) override { return sqlite3_bind_null(_statement, index) == SQLITE_OK; }

    StepResult Step() override {
        int rc = sqlite3_step(_statement);
        if (rc == SQLITE_ROW) return StepResult::Row;
        if (rc == SQLITE_DONE) return StepResult::Done;
        _database.LogFailure("step");
        return StepResult::Failed;
    }

    std::string Text(int column) const override {
        // The text is fetched before its size, because fetching may convert the value and the size
        // must be that of the converted form. A NULL column gives a null pointer and reads as an
        // empty string.
        const auto* text = sqlite3_column_text(_statement, column);
        int size = sqlite3_column_bytes(_statement, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<std::size_t>(size))
                    : std::string();
    }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(_statement, column); }

    void Reset() override {
        sqlite3_reset(_statement);
        // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a
        // parameter left unbound on the next run would reuse the old one.
        sqlite3_clear_bindings(_statement);
    }

  private:
    SqliteDatabase& _database;
    sqlite3_stmt* _statement;
};

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::filesystem::path& file,
                                                     const Logger& logger, std::string* error) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    // The handle is wrapped before the result is checked, since SQLite usually hands one out even
    // when opening fails and it must still be closed. The error text is read while the wrapper is
    // alive.
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(db, logger));
    if (rc != SQLITE_OK) {
        *error = "cannot open " + file.string() + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10000);
    // WAL lets readers of other connections go on while one writes; FULL
    // synchronisation has each commit on disk before it returns, so that what
    // the service acknowledged survives a power loss too.
    if (!database->Execute("PRAGMA journal_mode=WAL") ||
        !database->Execute("PRAGMA synchronous=FULL") ||
        !database->Execute("PRAGMA foreign_keys=ON")) {
        *error = "cannot set up " + file.string() + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    return database;
}

SqliteDatabase::SqliteDatabase(sqlite3* db, const Logger& logger) : _db(db), _logger(logger) {}

SqliteDatabase::~SqliteDatabase() {
    // Statements have to be finalized before the connection closes: sqlite3_close refuses with
    // SQLITE_BUSY while one is left, and the connection would stay open.
    _statements.clear();
    if (_db) sqlite3_close(_db);
}

bool SqliteDatabase::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    _logger.Error(std::string("Database: ") + (message ? message : "failure"));
    sqlite3_free(message);
    return false;
}

PreparedStatement* SqliteDatabase::Prepare(const char* sql) {
    // The SQL text is the key, so callers passing equal text share one statement along with its
    // bindings and position. The returned pointer stays owned by the map.
    auto found = _statements.find(std::string_view(sql));
    if (found != _statements.end()) return found->second.get();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        // A failed statement is not cached, so the next call with this text tries again.
        LogFailure("prepare");
        return nullptr;
    }
    auto& kept = _statements[sql];
    kept = std::make_unique<SqliteStatement>(*this, statement);
    return kept.get();
}

std::int64_t SqliteDatabase::Changes() const {
    return sqlite3_changes64(_db);
}

bool SqliteDatabase::Begin(std::string_view) {
    // Takes the write lock at the start, so waiting for another writer happens here and not at the
    // first write inside the transaction.
    return Execute("BEGIN IMMEDIATE");
}

bool SqliteDatabase::Commit() {
    return Execute("COMMIT");
}

bool SqliteDatabase::Rollback() {
    return Execute("ROLLBACK");
}

std::string SqliteDatabase::LastError() const {
    return sqlite3_errmsg(_db);
}

void SqliteDatabase::LogFailure(std::string_view what) const {
    // SQLite keeps just the latest error of a connection, so this must run before another call on
    // it.
    _logger.Error("Database " + std::string(what) + ": " + sqlite3_errmsg(_db));
}

}  // namespace server
