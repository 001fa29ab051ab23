#include "server/sign_in_throttle.h"

namespace server {

SignInThrottle::SignInThrottle(const Clock& clock) : _clock(clock) {}

void SignInThrottle::Expire(std::deque<std::int64_t>& failures, std::int64_t now) const {
    while (!failures.empty() && now - failures.front() >= kWindowMillis) failures.pop_front();
}

// Addresses tried once and never again would otherwise stay forever.
void SignInThrottle::Sweep(std::int64_t now) {
    for (auto it = _failures.begin(); it != _failures.end();) {
        Expire(it->second, now);
        it = it->second.empty() ? _failures.erase(it) : std::next(it);
    }
}

bool SignInThrottle::IsBlocked(const std::string& email) {
    std::lock_guard lock(_mutex);
    auto found = _failures.find(email);
    if (found == _failures.end()) return false;
    Expire(found->second, _clock.NowMillis());
    if (found->second.empty()) {
        _failures.erase(found);
        return false;
    }
    return found->second.size() >= kMaxFailures;
}

void SignInThrottle::RecordFailure(const std::string& email) {
    std::lock_guard lock(_mutex);
    auto now = _clock.NowMillis();
    if (_failures.size() > 10000) Sweep(now);
    auto& failures = _failures[email];
    Expire(failures, now);
    failures.push_back(now);
    if (failures.size() > kMaxFailures) failures.pop_front();
}

void SignInThrottle::RecordSuccess(const std::string& email) {
    std::lock_guard lock(_mutex);
    _failures.erase(email);
}

}  // namespace server
