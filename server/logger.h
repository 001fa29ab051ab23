#pragma once
// The service's log. An embedding process passes its own sink (the app routes
// lines into its log); the executable writes to standard error. Callers never
// hand it a secret: keys, tokens and passwords stay out of every line.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel level, std::string_view line)>;

class Logger {
  public:
    // An empty sink writes to standard error.
    explicit Logger(LogSink sink = nullptr);

    void Info(std::string_view line) const { Write(LogLevel::Info, line); }
    void Warning(std::string_view line) const { Write(LogLevel::Warning, line); }
    void Error(std::string_view line) const { Write(LogLevel::Error, line); }

  private:
    void Write(LogLevel level, std::string_view line) const;

    LogSink _sink;
    mutable std::mutex _mutex;
};

}  // namespace server
