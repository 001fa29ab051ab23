#include "server/sign_in_throttle.h"

namespace server {
namespace {

constexpr SchemaStep kSignInThrottleSchema[] = {
    {R"(
CREATE TABLE IF NOT EXISTS sign_in_failures (email TEXT NOT NULL, at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS sign_in_failures_by_email ON sign_in_failures(email, at);
CREATE INDEX IF NOT EXISTS sign_in_failures_by_age ON sign_in_failures(at);
)"},
};

}  // namespace

SignInThrottle::SignInThrottle(const Clock& clock) : _clock(clock) {}

bool SignInThrottle::Open(const std::string& database, const Logger& logger, std::string* error) {
    std::lock_guard lock(_mutex);
    _db = OpenDatabase(database, "sign_in_failures", kSignInThrottleSchema, logger, error);
    return _db != nullptr;
}

bool SignInThrottle::IsBlocked(const std::string& email) {
    std::lock_guard lock(_mutex);
    auto count = _db->Query("SELECT COUNT(*) FROM sign_in_failures WHERE email = ?1 AND at > ?2");
    count.Bind(1, email).Bind(2, _clock.NowMillis() - kWindowMillis);
    return count.Step() && count.Int(0) >= kMaxFailures;
}

void SignInThrottle::RecordFailure(const std::string& email) {
    const auto now = _clock.NowMillis();
    std::lock_guard lock(_mutex);
    Transaction transaction(*_db);
    auto insert = _db->Query("INSERT INTO sign_in_failures (email, at) VALUES (?1, ?2)");
    insert.Bind(1, email).Bind(2, now);
    // Each failure is looked at once more, when it leaves the window, so no
    // sweep grows with the number of addresses.
    auto expire = _db->Query("DELETE FROM sign_in_failures WHERE at <= ?1");
    expire.Bind(1, now - kWindowMillis);
    if (transaction.Begun() && insert.Run() && expire.Run()) transaction.Commit();
}

void SignInThrottle::RecordSuccess(const std::string& email) {
    std::lock_guard lock(_mutex);
    auto forget = _db->Query("DELETE FROM sign_in_failures WHERE email = ?1");
    forget.Bind(1, email);
    forget.Run();
}

}  // namespace server
