#pragma once
// The system's log: three levels, written to the console and to a log file.
// Callers never pass secrets (tokens, passwords) here.
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
    bool operator==(const LogEntry&) const = default;
};

class Debug {
  public:
    static void Log(std::string_view text);
    static void LogWarning(std::string_view text);
    static void LogError(std::string_view text);
    static void Write(LogLevel level, std::string_view text);
    // To the log file (and captures) only: a library's own messages.
    static void WriteToFile(LogLevel level, std::string_view text);

    // Appends every line to this file from now on; an empty path stops it.
    static void SetLogFile(const std::filesystem::path& path);
    static void SetConsoleEnabled(bool enabled);

  private:
    static void Emit(LogLevel level, std::string_view text, bool toConsole);
};

// Records every line logged on any thread while it lives (for tests).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines() const;  // texts only, in order
    bool Contains(std::string_view text) const;
    void Clear();

  private:
    friend class Debug;
    void Record(LogLevel level, std::string_view text);
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
};

}  // namespace engine
