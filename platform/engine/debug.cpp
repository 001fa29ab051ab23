/*
 * Writes log lines to the console, a log file and any live captures. The public logging calls all
 * end in Emit, which holds one process-wide mutex while it serves these three in turn. The
 * settings calls and a capture's constructor and destructor take the same mutex, so they take
 * effect between two lines and not within one.
 */
#include "platform/engine/debug.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

// The mutex guards the other fields. `captures` holds plain pointers it does not own; each
// LogCapture adds and removes itself.
struct Sink {
    std::mutex mutex;
    std::ofstream file;
    bool console = true;
    std::vector<LogCapture*> captures;
};

// Built on first use, so logging from another file's static initialiser already finds it ready.
Sink& TheSink() {
    static Sink sink;
    return sink;
}

const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "[warning] ";
        case LogLevel::Error:
            return "[error] ";
        case LogLevel::Info:
            break;
    }
    return "";
}

}  // namespace

void Debug::Log(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Debug::LogWarning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Debug::LogError(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Debug::Write(LogLevel level, std::string_view text) {
    Emit(level, text, true);
}

void Debug::WriteToFile(LogLevel level, std::string_view text) {
    Emit(level, text, false);
}

void Debug::Emit(LogLevel level, std::string_view text, bool toConsole) {
    auto& sink = TheSink();
    // Not recursive: nothing called while this is held may log, or the thread would block on
    // itself.
    std::lock_guard lock(sink.mutex);
    if (toConsole && sink.console) {
        std::FILE* out = level == LogLevel::Info ? stdout : stderr;
        // A string_view need not end in a null, so the precision bounds the read.
        std::fprintf(out, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
        std::fflush(out);
    }
    if (sink.file.is_open()) {
        sink.file << Prefix(level) << text << '\n';
        sink.file.flush();
    }
    // Record locks the capture's own mutex inside this one. No LogCapture method takes them in the
    // opposite order, which rules out a deadlock.
    for (auto* capture : sink.captures) capture->Record(level, text);
}

void Debug::SetLogFile(const std::filesystem::path& path) {
    auto& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    // An ofstream that is still open refuses a second open, so switching files needs this close.
    sink.file.close();
    if (path.empty()) return;
    std::error_code ec;
    // The error is dropped: if the folder is missing, the open below fails and Emit skips the
    // file.
    std::filesystem::create_directories(path.parent_path(), ec);
    sink.file.open(path, std::ios::app);
}

void Debug::SetConsoleEnabled(bool enabled) {
    auto& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.console = enabled;
}

LogCapture::LogCapture() {
    auto& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& sink = TheSink();
    // Waits for an Emit in progress; once the pointer is erased, no thread can record into the
    // dying object.
    std::lock_guard lock(sink.mutex);
    std::erase(sink.captures, this);
}

void LogCapture::Record(LogLevel level, std::string_view text) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::string(text)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    lines.reserve(_entries.size());
    for (const auto& e : _entries) lines.push_back(e.text);
    return lines;
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(_mutex);
    // Compares whole texts without the level prefix: "disk full" is not found by "disk".
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const LogEntry& e) { return e.text == text; });
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace engine
