#pragma once
// Runs a program as a child process from an argument vector (no shell),
// hands each line it prints (output and errors) to `onLine` as it comes, and
// ends it when it outlives its deadline, so a hung child never hangs the
// caller.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillora {

struct ChildOutcome {
    enum class Kind { Exited, Crashed, TimedOut, NotStarted } kind = Kind::NotStarted;
    int exitCode = -1;  // for Exited
    std::string text;   // "exited with 1", "crashed (signal 11, Segmentation fault)", ...

    bool Succeeded() const { return kind == Kind::Exited && exitCode == 0; }
};

// `environment`: "NAME=value" entries, the child's whole environment.
ChildOutcome RunChildProcess(const std::vector<std::string>& argv,
                             const std::vector<std::string>& environment,
                             std::chrono::milliseconds deadline,
                             const std::function<void(const std::string& line)>& onLine);

// This process's environment, for a child that should see the same.
std::vector<std::string> CurrentEnvironment();

}  // namespace quillora
