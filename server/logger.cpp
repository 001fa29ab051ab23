#include "server/logger.h"

#include <cstdio>

namespace server {

Logger::Logger(LogSink sink) : _sink(std::move(sink)) {}

void Logger::Write(LogLevel level, std::string_view line) const {
    // Request threads log concurrently; one line at a time keeps them whole.
    std::lock_guard lock(_mutex);
    if (_sink) {
        _sink(level, line);
        return;
    }
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    std::fprintf(stderr, "quillora-backend: %s%.*s\n", prefix, static_cast<int>(line.size()),
                 line.data());
}

}  // namespace server
