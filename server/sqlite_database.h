#pragma once
// One SQLite connection in WAL mode with cached prepared statements. Every value
// reaches SQL through a bound parameter; the SQL texts are constants of the code.
// Not thread-safe: each store owns one connection and serialises its use.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "server/logger.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class Database;

// A cached statement in use; reset and unbound when it goes out of scope.
class Statement {
  public:
    Statement(Database& database, sqlite3_stmt* statement);
    ~Statement();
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

    std::string Text(int column) const;
    std::int64_t Int(int column) const;

  private:
    Database& _database;
    sqlite3_stmt* _statement;
    bool _failed = false;
};

class Database {
  public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) and runs the schema, constant SQL of "IF NOT
    // EXISTS" statements. The logger must outlive the connection.
    bool Open(const std::filesystem::path& file, const char* schema, const Logger& logger,
              std::string* error);
    // Runs constant SQL (schema, pragmas, transaction control).
    bool Execute(const char* sql);
    // A prepared statement for constant SQL, prepared once per connection.
    // Only one Statement per SQL text may be alive at a time.
    Statement Query(const char* sql);
    std::int64_t Changes() const;

  private:
    friend class Statement;
    void LogFailure(std::string_view what) const;

    const Logger* _logger = nullptr;
    sqlite3* _db = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> _statements;
};

// BEGIN IMMEDIATE now; ROLLBACK on scope exit unless committed.
class Transaction {
  public:
    explicit Transaction(Database& database);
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

}  // namespace server
