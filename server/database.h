#pragma once
// The stores' view of their database, the same whichever engine holds it:
// SQLite (the embedded default, a file in the data folder) or PostgreSQL (an
// address "postgres://..."). Every value reaches SQL through a bound parameter
// (?1, ?2, ...); the SQL texts are constants of the code, written in the part
// of SQL both engines speak. Not thread-safe: each store owns one connection
// and serialises its use.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "server/logger.h"

namespace server {

enum class DatabaseEngine { Sqlite, Postgres };

// A statement as the engine keeps it, prepared once per connection.
class PreparedStatement {
  public:
    enum class StepResult { Row, Done, Failed };

    virtual ~PreparedStatement() = default;
    virtual bool Bind(int index, std::string_view text) = 0;
    virtual bool Bind(int index, std::int64_t value) = 0;
    virtual bool BindNull(int index) = 0;
    virtual StepResult Step() = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    // Ready for the next use: values unbound, rows dropped.
    virtual void Reset() = 0;
};

// A cached statement in use; reset when it goes out of scope.
class Statement {
  public:
    explicit Statement(PreparedStatement* prepared)
        : _prepared(prepared), _failed(prepared == nullptr) {}
    ~Statement() {
        if (_prepared) _prepared->Reset();
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);

    // True while a row is ready; false when done or failed (see Failed).
    bool Step();
    // Steps to the end; false on failure.
    bool Run();
    bool Failed() const { return _failed; }

    std::string Text(int column) const { return _prepared->Text(column); }
    std::int64_t Int(int column) const { return _prepared->Int(column); }

  private:
    PreparedStatement* _prepared;
    bool _failed;
};

class Database {
  public:
    virtual ~Database() = default;

    virtual DatabaseEngine Engine() const = 0;
    // Runs constant SQL without values (schemas, savepoints).
    virtual bool Execute(const char* sql) = 0;
    // A prepared statement for constant SQL, prepared once per connection.
    // Only one Statement per SQL text may be alive at a time.
    Statement Query(const char* sql) { return Statement(Prepare(sql)); }
    // Rows changed by the last statement.
    virtual std::int64_t Changes() const = 0;

    // A transaction that the other writers of `writer` (by default this
    // connection's store) wait for, in this process and in others, as SQLite's
    // single writer does.
    virtual bool Begin(std::string_view writer = {}) = 0;
    // A transaction that writes only `parts` of this connection's store: it
    // waits for writers of the same parts and for those of the whole store
    // (Begin), not for writers of other parts. None: the whole store.
    virtual bool BeginParts(std::span<const std::string> parts) = 0;
    virtual bool Commit() = 0;
    virtual bool Rollback() = 0;

    // The engine's words for the last failure.
    virtual std::string LastError() const = 0;

  protected:
    // nullptr (logged) when the SQL does not prepare.
    virtual PreparedStatement* Prepare(const char* sql) = 0;
};

// Begun now; rolled back on scope exit unless committed.
class Transaction {
  public:
    explicit Transaction(Database& database, std::string_view writer = {});
    Transaction(Database& database, std::span<const std::string> parts);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Begun() const { return _begun; }
    bool Commit();

  private:
    Database& _database;
    bool _begun = false;
    bool _done = false;
};

// One step of a store's tables in each engine's words; the version of the
// tables is the number of steps taken, kept in the table "schema_versions".
struct SchemaStep {
    const char* sqlite;
    // Null where both engines take the same words (SQLite reads BIGINT as
    // its INTEGER).
    const char* postgres = nullptr;
};

// True for the addresses of PostgreSQL ("postgres://...", "postgresql://...");
// anything else names a SQLite file.
bool IsPostgresAddress(std::string_view database);

// Opens `database` for the store named `store` and takes its tables through
// the steps of `schema` they have not had. Refuses tables newer than the
// steps (a newer service wrote them). The logger must outlive the connection.
std::unique_ptr<Database> OpenDatabase(const std::string& database, std::string_view store,
                                       std::span<const SchemaStep> schema, const Logger& logger,
                                       std::string* error);

}  // namespace server
