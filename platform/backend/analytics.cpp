/*
 * Checks usage events against limits on names, values and parameter count before passing them to
 * the service's own Send. LogEvent drops an event that breaks a limit and logs the first problem
 * found.
 */
#include "platform/backend/analytics.h"

#include <algorithm>

#include "platform/backend/services.h"
#include "platform/engine/debug.h"

namespace backend {
namespace {

constexpr std::size_t kMaxNameLength = 40;
constexpr std::size_t kMaxValueLength = 100;
constexpr std::size_t kMaxParameters = 25;

// Compares plain ASCII ranges, so the result does not depend on the locale and accented letters
// are refused.
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The empty test has to come before front(), which needs at least one character. With the reserved
// prefixes, "ga_open" is refused and "game" passes.
bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || !IsLetter(name.front())) return false;
    for (std::string_view reserved : {"firebase_", "google_", "ga_"}) {
        if (name.substr(0, reserved.size()) == reserved) return false;
    }
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; });
}

// Why the service would refuse the event; empty when it is fine.
std::string ProblemWith(const std::string& name, const std::vector<Parameter>& parameters) {
    if (!IsValidName(name)) return "bad event name \"" + name + "\"";
    // The text spells the limit out, so it has to change together with kMaxParameters.
    if (parameters.size() > kMaxParameters) return "more than 25 parameters";
    for (const auto& p : parameters) {
        if (!IsValidName(p.name)) return "bad parameter name \"" + p.name + "\"";
        // The length is counted in bytes, and exactly 100 still passes.
        if (p.value.size() > kMaxValueLength) return "parameter \"" + p.name + "\" is too long";
    }
    return {};
}

}  // namespace

std::shared_ptr<Analytics> Analytics::DefaultInstance() {
    auto services = Services::Current();
    return services ? services->GetAnalytics() : nullptr;
}

void Analytics::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    // Tested before the checks, so a bad event causes no warning while collection is off.
    if (!_collectionEnabled) return;
    if (auto problem = ProblemWith(name, parameters); !problem.empty()) {
        engine::Debug::LogWarning("Analytics event dropped: " + problem);
        return;
    }
    Send(name, parameters);
}

}  // namespace backend
