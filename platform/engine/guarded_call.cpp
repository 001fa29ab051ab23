#include "platform/engine/guarded_call.h"

#include "platform/engine/debug.h"

namespace engine::detail {

void LogCallbackFailure(const std::string& what, std::string_view reason) {
    // Logging must not throw in its turn: we are inside a catch handler.
    try {
        Debug::LogError(what + " failed: " + std::string(reason));
    } catch (...) {
    }
}

}  // namespace engine::detail
