#pragma once
// One SQLite connection in WAL mode with its statements prepared once. Each
// commit is on disk before it returns.
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "server/database.h"

struct sqlite3;

namespace server {

class SqliteStatement;

class SqliteDatabase final : public Database {
  public:
    // Opens the file, creating it when missing.
    static std::unique_ptr<SqliteDatabase> Open(const std::filesystem::path& file,
                                                const Logger& logger, std::string* error);
    ~SqliteDatabase() override;

    DatabaseEngine Engine() const override { return DatabaseEngine::Sqlite; }
    bool Execute(const char* sql) override;
    std::int64_t Changes() const override;
    // BEGIN IMMEDIATE: the file's one writer; `writer` needs no lock of its own.
    bool Begin(std::string_view writer) override;
    bool BeginParts(std::span<const std::string>) override { return Begin({}); }
    bool Commit() override;
    bool Rollback() override;
    std::string LastError() const override;

  protected:
    PreparedStatement* Prepare(const char* sql) override;

  private:
    friend class SqliteStatement;
    SqliteDatabase(sqlite3* db, const Logger& logger);
    void LogFailure(std::string_view what) const;

    sqlite3* _db;
    const Logger& _logger;
    std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> _statements;
};

}  // namespace server
