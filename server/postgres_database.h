#pragma once
// The stores' database on PostgreSQL: one connection per store, statements
// prepared once per connection, and the transactions of each store taken one
// at a time across every process that shares the database (an advisory lock),
// as SQLite takes its writers, or, for those that name the parts they write,
// one at a time per part. A lost connection is opened again between
// transactions, never inside one, where the work done before it is gone.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "server/database.h"
#include "server/postgres_connection.h"

namespace server {

class PostgresStatement;

class PostgresDatabase final : public Database {
  public:
    static std::unique_ptr<PostgresDatabase> Open(const std::string& url, std::string_view store,
                                                  const Logger& logger, std::string* error);
    ~PostgresDatabase() override;

    DatabaseEngine Engine() const override { return DatabaseEngine::Postgres; }
    bool Execute(const char* sql) override;
    std::int64_t Changes() const override { return _changes; }
    bool Begin(std::string_view writer) override;
    bool BeginParts(std::span<const std::string> parts) override;
    bool Commit() override;
    bool Rollback() override;
    std::string LastError() const override { return _lastError; }

  protected:
    PreparedStatement* Prepare(const char* sql) override;

  private:
    friend class PostgresStatement;
    PostgresDatabase(std::unique_ptr<PostgresConnection> connection, std::string store,
                     const Logger& logger);
    // False when the connection is lost inside a transaction; reconnects outside one.
    bool Usable();
    template <typename Attempt>
    PostgresResult Send(Attempt attempt);
    PostgresResult Run(PostgresStatement& statement);
    bool Check(const PostgresResult& result);
    // BEGIN, then `sql` taking the transaction's locks; rolled back when it fails.
    bool BeginLocked(const char* sql, const std::vector<SqlValue>& values);

    std::unique_ptr<PostgresConnection> _connection;
    std::string _store;
    const Logger& _logger;
    std::map<std::string, std::unique_ptr<PostgresStatement>, std::less<>> _statements;
    bool _inTransaction = false;
    std::int64_t _changes = 0;
    std::string _lastError;
};

}  // namespace server
