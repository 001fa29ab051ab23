/*
 * Replaces FFmpeg's log callback once per process with one that joins each thread's message parts
 * and writes a line to the app's log file when its newline arrives.
 */
#include "platform/engine/video/ffmpeg_log.h"

#include <cstdarg>
#include <mutex>
#include <string>

#include "platform/engine/debug.h"

extern "C" {
#include <libavutil/log.h>
}

namespace engine {
namespace {

// FFmpeg's levels grow as they matter less, so fatal and panic messages also fall under Error.
LogLevel LevelOf(int level) {
    if (level <= AV_LOG_ERROR) return LogLevel::Error;
    if (level <= AV_LOG_WARNING) return LogLevel::Warning;
    return LogLevel::Info;
}

// FFmpeg may build one line from several calls; each thread keeps its part.
void ToLog(void* context, int level, const char* format, std::va_list args) {
    // Filtering by level is the callback's own job, since FFmpeg hands it every message.
    if (level > av_log_get_level()) return;
    thread_local std::string line;
    thread_local int printPrefix = 1;
    char part[1024];
    std::va_list copy;
    va_copy(copy, args);
    av_log_format_line2(context, level, format, copy, part, sizeof part, &printPrefix);
    va_end(copy);
    line += part;
    if (line.empty() || line.back() != '\n') return;
    line.pop_back();
    if (!line.empty()) Debug::WriteToFile(LevelOf(level), "ffmpeg: " + line);
    line.clear();
}

}  // namespace

void SendFfmpegMessagesToLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(ToLog); });
}

}  // namespace engine
