#include "server/postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <charconv>
#include <climits>

namespace server {
namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The server's notices ("already exists, skipping") are not ours to print.
void IgnoreNotice(void*, const char*) {}

struct Parameters {
    std::vector<const char*> values;
    std::string error;
};

Parameters ToParameters(const std::vector<SqlValue>& values) {
    Parameters parameters;
    for (const auto& value : values) {
        // Text parameters end at a NUL byte: refused rather than stored cut short.
        if (value && value->find('\0') != std::string::npos) {
            parameters.error = "a value holds a NUL byte";
        }
        parameters.values.push_back(value ? value->c_str() : nullptr);
    }
    return parameters;
}

}  // namespace

PostgresResult::PostgresResult(pg_result* result, pg_conn* connection) : _result(result) {
    auto status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    // The primary message only: the server's detail lines quote the values of
    // the row ("Key (email)=(...)"), which have no place in a log.
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const char* message = primary ? primary : PQerrorMessage(connection);
    _error = Trimmed(message && *message ? message : "the query failed");
    if (const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr) {
        _state = state;
    }
}

PostgresResult::~PostgresResult() {
    if (_result) PQclear(_result);
}

PostgresResult::PostgresResult(PostgresResult&& other) noexcept
    : _result(other._result), _error(std::move(other._error)), _state(std::move(other._state)) {
    other._result = nullptr;
}

PostgresResult& PostgresResult::operator=(PostgresResult&& other) noexcept {
    if (this == &other) return *this;
    if (_result) PQclear(_result);
    _result = other._result;
    other._result = nullptr;
    _error = std::move(other._error);
    _state = std::move(other._state);
    return *this;
}

int PostgresResult::Rows() const {
    return Ok() && _result ? PQntuples(_result) : 0;
}

bool PostgresResult::IsNull(int row, int column) const {
    return !_result || PQgetisnull(_result, row, column);
}

std::string PostgresResult::Text(int row, int column) const {
    if (IsNull(row, column)) return {};
    return std::string(PQgetvalue(_result, row, column),
                       static_cast<std::size_t>(PQgetlength(_result, row, column)));
}

std::int64_t PostgresResult::Int(int row, int column) const {
    if (IsNull(row, column)) return 0;
    const char* text = PQgetvalue(_result, row, column);
    std::int64_t value = 0;
    std::from_chars(text, text + PQgetlength(_result, row, column), value);
    return value;
}

std::int64_t PostgresResult::Affected() const {
    if (!_result) return 0;
    const char* count = PQcmdTuples(_result);
    std::int64_t value = 0;
    if (count) std::from_chars(count, count + std::char_traits<char>::length(count), value);
    return value;
}

std::string PostgresResult::Command() const {
    return _result ? PQcmdStatus(_result) : "";
}

std::unique_ptr<PostgresConnection> PostgresConnection::Connect(const std::string& url,
                                                                std::string* error) {
    pg_conn* connection = PQconnectdb(url.c_str());
    if (!connection || PQstatus(connection) != CONNECTION_OK) {
        if (error) {
            *error = "cannot connect to " + RedactedDatabaseUrl(url) + ": " +
                     Trimmed(connection ? PQerrorMessage(connection) : "out of memory");
        }
        if (connection) PQfinish(connection);
        return nullptr;
    }
    PQsetNoticeProcessor(connection, IgnoreNotice, nullptr);
    return std::unique_ptr<PostgresConnection>(new PostgresConnection(connection));
}

PostgresConnection::~PostgresConnection() {
    PQfinish(_connection);
}

PostgresResult PostgresConnection::Execute(const char* sql) {
    return PostgresResult(PQexec(_connection, sql), _connection);
}

PostgresResult PostgresConnection::Query(const char* sql, const std::vector<SqlValue>& values) {
    auto parameters = ToParameters(values);
    if (!parameters.error.empty()) return PostgresResult(parameters.error);
    if (values.size() > INT_MAX) return PostgresResult("too many values");
    return PostgresResult(PQexecParams(_connection, sql, static_cast<int>(values.size()), nullptr,
                                       parameters.values.data(), nullptr, nullptr, 0),
                          _connection);
}

PostgresResult PostgresConnection::Prepare(const std::string& name, const char* sql) {
    return PostgresResult(PQprepare(_connection, name.c_str(), sql, 0, nullptr), _connection);
}

PostgresResult PostgresConnection::RunPrepared(const std::string& name,
                                               const std::vector<SqlValue>& values) {
    auto parameters = ToParameters(values);
    if (!parameters.error.empty()) return PostgresResult(parameters.error);
    if (values.size() > INT_MAX) return PostgresResult("too many values");
    return PostgresResult(PQexecPrepared(_connection, name.c_str(), static_cast<int>(values.size()),
                                         parameters.values.data(), nullptr, nullptr, 0),
                          _connection);
}

bool PostgresConnection::Reconnect() {
    PQreset(_connection);
    return !Broken();
}

bool PostgresConnection::Broken() const {
    return PQstatus(_connection) != CONNECTION_OK;
}

NotificationWait PostgresConnection::AwaitNotifications(int interrupt) {
    for (;;) {
        if (PQconsumeInput(_connection) == 0) return NotificationWait::Lost;
        bool notified = false;
        while (PGnotify* notification = PQnotifies(_connection)) {
            notified = true;
            PQfreemem(notification);
        }
        if (notified) return NotificationWait::Notified;
        pollfd waits[2] = {{PQsocket(_connection), POLLIN, 0}, {interrupt, POLLIN, 0}};
        if (waits[0].fd < 0) return NotificationWait::Lost;
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return NotificationWait::Lost;
        }
        if (waits[1].revents != 0) return NotificationWait::Interrupted;
    }
}

std::string RedactedDatabaseUrl(std::string_view url) {
    std::string redacted(url);
    // postgres://user:password@host/...: the password is between the user's ":" and the last "@"
    // of the authority.
    if (auto scheme = redacted.find("://"); scheme != std::string::npos) {
        std::size_t start = scheme + 3;
        std::size_t end = redacted.find_first_of("/?#", start);
        if (end == std::string::npos) end = redacted.size();
        std::size_t at = redacted.rfind('@', end - 1);
        if (at != std::string::npos && at >= start) {
            std::size_t colon = redacted.find(':', start);
            if (colon != std::string::npos && colon < at) {
                redacted.replace(colon + 1, at - colon - 1, "***");
            }
        }
    }
    // "password=..." as a URL parameter or a key=value field.
    for (std::size_t found = redacted.find("password="); found != std::string::npos;
         found = redacted.find("password=", found + 1)) {
        std::size_t value = found + 9;
        std::size_t end = redacted.find_first_of("& ", value);
        if (end == std::string::npos) end = redacted.size();
        redacted.replace(value, end - value, "***");
    }
    return redacted;
}

}  // namespace server
