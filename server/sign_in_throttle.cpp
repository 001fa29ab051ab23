#include "server/sign_in_throttle.h"

namespace server {

SignInThrottle::SignInThrottle(const Clock& clock) : _clock(clock) {}

void SignInThrottle::Expire(std::deque<std::int64_t>& failures, std::int64_t now) const {
    while (!failures.empty() && now - failures.front() >= kWindowMillis) failures.pop_front();
}

void SignInThrottle::ExpireOldest(std::int64_t now) {
    while (!_byAge.empty() && now - _byAge.front().first >= kWindowMillis) {
        auto found = _failures.find(_byAge.front().second);
        if (found != _failures.end()) {
            Expire(found->second, now);
            if (found->second.empty()) _failures.erase(found);
        }
        _byAge.pop_front();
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
    ExpireOldest(now);
    auto& failures = _failures[email];
    Expire(failures, now);
    failures.push_back(now);
    _byAge.emplace_back(now, email);
    if (failures.size() > kMaxFailures) failures.pop_front();
}

void SignInThrottle::RecordSuccess(const std::string& email) {
    std::lock_guard lock(_mutex);
    _failures.erase(email);
}

}  // namespace server
