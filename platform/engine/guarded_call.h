#pragma once
// One throwing callback must not end the app, nor stop the rest of the frame:
// the failure is logged as "<what> failed: <reason>" and the caller goes on.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine::detail {

void LogCallbackFailure(const std::string& what, std::string_view reason);

// `describe` builds the label only when something failed, so the common path
// stays free of string work.
template <typename Call, typename Describe>
void GuardedCall(Call&& call, Describe&& describe) noexcept {
    try {
        std::forward<Call>(call)();
    } catch (const std::exception& e) {
        LogCallbackFailure(describe(), e.what());
    } catch (...) {
        LogCallbackFailure(describe(), "unknown exception");
    }
}

}  // namespace engine::detail
