#pragma once
#include <string>
#include <vector>

#include "platform/engine/debug.h"

namespace testing_support {

// The captured log, each line after its level ("info: ", "warning: ", "error: ").
inline std::vector<std::string> LevelledLines(const engine::LogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& entry : log.Entries()) {
        const char* level = entry.level == engine::LogLevel::Info      ? "info: "
                            : entry.level == engine::LogLevel::Warning ? "warning: "
                                                                       : "error: ";
        lines.push_back(level + entry.text);
    }
    return lines;
}

}  // namespace testing_support
