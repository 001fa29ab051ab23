#pragma once
// One PostgreSQL connection (libpq). Values reach SQL only as bound parameters
// ($1, $2, ...), sent apart from the SQL text, which is a constant of the code.
// The password of the address is never part of a message. Not thread-safe: the
// owner serialises its use.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace server {

using SqlValue = std::optional<std::string>;  // nullopt is NULL

// The outcome of one statement; rows are read as text.
class PostgresResult {
  public:
    PostgresResult() = default;
    explicit PostgresResult(std::string error) : _error(std::move(error)) {}
    PostgresResult(pg_result* result, pg_conn* connection);
    ~PostgresResult();
    PostgresResult(PostgresResult&& other) noexcept;
    PostgresResult& operator=(PostgresResult&& other) noexcept;

    bool Ok() const { return _error.empty(); }
    const std::string& Error() const { return _error; }
    // A unique or primary key already held the value.
    bool Conflict() const { return _state == "23505"; }

    int Rows() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    std::int64_t Int(int row, int column) const;
    // Rows the statement inserted, updated or deleted.
    std::int64_t Affected() const;
    // What the server says it did: "COMMIT", or "ROLLBACK" for a COMMIT of a failed transaction.
    std::string Command() const;

  private:
    pg_result* _result = nullptr;
    std::string _error;
    std::string _state;  // SQLSTATE of a failure
};

enum class NotificationWait { Notified, Interrupted, Lost };

class PostgresConnection {
  public:
    // `url` as libpq reads it: "postgres://user:password@host:port/database?...".
    static std::unique_ptr<PostgresConnection> Connect(const std::string& url, std::string* error);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Constant SQL without values, possibly several statements (schemas,
    // transaction control).
    PostgresResult Execute(const char* sql);
    // One statement; `values` fill $1, $2, ... in order.
    PostgresResult Query(const char* sql, const std::vector<SqlValue>& values);
    // A statement the server parses and plans once per connection, then run by name.
    PostgresResult Prepare(const std::string& name, const char* sql);
    PostgresResult RunPrepared(const std::string& name, const std::vector<SqlValue>& values);

    // After a lost connection (the server restarted): a new one to the same
    // address. Prepared statements are gone with the old one.
    bool Reconnect();
    bool Broken() const;

    // After LISTEN on this connection: waits until a notification arrives (all
    // that did are taken), `interrupt` (a file descriptor) becomes readable, or
    // the connection is lost.
    NotificationWait AwaitNotifications(int interrupt);

  private:
    explicit PostgresConnection(pg_conn* connection) : _connection(connection) {}
    pg_conn* _connection;
};

// `url` with its password (in the user part or a "password=" field) masked,
// for messages.
std::string RedactedDatabaseUrl(std::string_view url);

}  // namespace server
