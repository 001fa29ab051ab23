/*
 * Opens a store's connection in the engine its address selects and brings the tables up to date
 * before handing it out, and holds the engine-neutral half of statements and transactions. A
 * Statement remembers its first failure, so a chain of binds and steps can be checked once at the
 * end. A Transaction left uncommitted rolls back in its destructor, which lets Migrate stop at a
 * failure with a plain return.
 */
#include "server/database.h"

#include "server/postgres_database.h"
#include "server/sqlite_database.h"

namespace server {
namespace {

// Every store's version in one table, the same in both engines.
constexpr const char* kVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_versions (store TEXT PRIMARY KEY, version INTEGER NOT NULL)";

bool Migrate(Database& database, std::string_view store, std::span<const SchemaStep> schema,
             std::string* error) {
    // The target version is the number of steps in the schema; a store without a row in the
    // version table starts from 0.
    const auto known = static_cast<std::int64_t>(schema.size());
    // One writer for all the stores' migrations: they share the version table.
    Transaction transaction(database, "schema_versions");
    if (!transaction.Begun() || !database.Execute(kVersionTable)) return false;
    std::int64_t version = 0;
    {
        auto query = database.Query("SELECT version FROM schema_versions WHERE store = ?1");
        query.Bind(1, store);
        if (query.Step()) {
            // Step returns false both for no row and for an error. Only the first means a new
            // store, so Failed has to be asked before version 0 is believed.
            version = query.Int(0);
        } else if (query.Failed()) {
            return false;
        }
    }
    if (version > known) {
        *error = "the " + std::string(store) + " tables are at version " + std::to_string(version) +
                 ", newer than this service knows (" + std::to_string(known) +
                 "); run the newer quillora-backend that wrote them";
        return false;
    }
    if (version == known) return true;
    // The version doubles as the index of the first step not yet taken: at version 1 with three
    // steps, those at indexes 1 and 2 run. Steps already released must therefore keep their place,
    // and new ones go at the end.
    for (auto step = schema.begin() + version; step != schema.end(); ++step) {
        bool sqlite = database.Engine() == DatabaseEngine::Sqlite;
        if (!database.Execute(sqlite || !step->postgres ? step->sqlite : step->postgres))
            return false;
    }
    auto record = database.Query(
        "INSERT INTO schema_versions (store, version) VALUES (?1, ?2) "
        "ON CONFLICT (store) DO UPDATE SET version = excluded.version");
    record.Bind(1, store).Bind(2, known);
    // The new version commits together with the tables it describes, so a step that fails leaves
    // both as they were and the next start tries again.
    return record.Run() && transaction.Commit();
}

}  // namespace

Statement& Statement::Bind(int index, std::string_view text) {
    // The flag is tested first because a statement that did not prepare has a null pointer and
    // starts out failed.
    if (!_failed && !_prepared->Bind(index, text)) _failed = true;
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (!_failed && !_prepared->Bind(index, value)) _failed = true;
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (!_failed && !_prepared->BindNull(index)) _failed = true;
    return *this;
}

bool Statement::Step() {
    if (_failed) return false;
    switch (_prepared->Step()) {
        case PreparedStatement::StepResult::Row:
            return true;
        case PreparedStatement::StepResult::Done:
            return false;
        case PreparedStatement::StepResult::Failed:
            break;
    }
    _failed = true;
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return !_failed;
}

Transaction::Transaction(Database& database, std::string_view writer) : _database(database) {
    _begun = _database.Begin(writer);
}

Transaction::Transaction(Database& database, std::span<const std::string> parts)
    : _database(database) {
    _begun = _database.BeginParts(parts);
}

Transaction::~Transaction() {
    if (_begun && !_done) _database.Rollback();
}

bool Transaction::Commit() {
    if (!_begun || _done) return false;
    // Set before the attempt, so that after a failed commit the rollback below is the only one and
    // the destructor adds no second.
    _done = true;
    if (_database.Commit()) return true;
    _database.Rollback();
    return false;
}

bool IsPostgresAddress(std::string_view database) {
    return database.starts_with("postgres://") || database.starts_with("postgresql://");
}

std::unique_ptr<Database> OpenDatabase(const std::string& database, std::string_view store,
                                       std::span<const SchemaStep> schema, const Logger& logger,
                                       std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    std::unique_ptr<Database> opened;
    if (IsPostgresAddress(database)) {
        opened = PostgresDatabase::Open(database, store, logger, error);
    } else {
        opened = SqliteDatabase::Open(database, logger, error);
    }
    if (!opened) return nullptr;
    // Migrate writes a message only for tables that are too new. Starting from an empty text shows
    // whether it did; otherwise the engine's last error is used.
    error->clear();
    if (!Migrate(*opened, store, schema, error)) {
        if (error->empty()) {
            *error = "cannot set up the " + std::string(store) + " tables: " + opened->LastError();
        }
        return nullptr;
    }
    return opened;
}

}  // namespace server
