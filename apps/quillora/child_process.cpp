/*
 * Starts a program with posix_spawn, reads its output and errors through one pipe, and turns the
 * way it ended into a ChildOutcome. RunChildProcess works in two phases under one deadline: it
 * reads until the pipe closes, then polls for the exit. When either phase runs out of time, the
 * child is killed and reaped. The callback runs on the calling thread between reads, so the time
 * it takes counts against the deadline.
 */
#include "apps/quillora/child_process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the strings of `texts`, which must outlive the result and stay unchanged.
// The closing null marks the end of the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Clamped at 0, since poll takes a negative timeout as a wait without end.
int MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

ChildOutcome Describe(int status) {
    ChildOutcome outcome;
    if (WIFEXITED(status)) {
        outcome.kind = ChildOutcome::Kind::Exited;
        outcome.exitCode = WEXITSTATUS(status);
        outcome.text = fmt::format("exited with {}", outcome.exitCode);
    } else {
        const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        outcome.kind = ChildOutcome::Kind::Crashed;
        outcome.text = fmt::format("crashed (signal {}, {})", signal, strsignal(signal));
    }
    return outcome;
}

}  // namespace

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) entries.emplace_back(*entry);
    return entries;
}

ChildOutcome RunChildProcess(const std::vector<std::string>& argv,
                             const std::vector<std::string>& environment,
                             std::chrono::milliseconds deadline,
                             const std::function<void(const std::string& line)>& onLine) {
    ChildOutcome outcome;
    if (argv.empty()) {
        outcome.text = "did not start: no program";
        return outcome;
    }
    int pipeFds[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the new program; the copies that dup2 puts
    // on 1 and 2 do not carry the flag and stay open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        outcome.text = std::string("did not start: ") + std::strerror(errno);
        return outcome;
    }
    std::vector<std::string> args = argv;
    std::vector<std::string> env = environment;
    auto argp = Pointers(args);
    auto envp = Pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or read would never report the end of the output.
    close(pipeFds[1]);
    // posix_spawn returns the error number itself, so the message is built from `spawned` and not
    // from errno.
    if (spawned != 0) {
        close(pipeFds[0]);
        outcome.text = fmt::format("did not start: {}: {}", args[0], std::strerror(spawned));
        return outcome;
    }

    const auto end = Clock::now() + deadline;
    std::string pending;
    bool timedOut = false;
    for (;;) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, MillisecondsUntil(end));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            timedOut = true;
            break;
        }
        char chunk[4096];
        const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        // A chunk may hold several lines or part of one: "one", a newline and "tw" hand over "one"
        // and keep "tw" until its newline or the end of the output comes.
        for (std::size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
            onLine(pending.substr(0, newline));
            pending.erase(0, newline + 1);
        }
    }
    close(pipeFds[0]);
    if (!pending.empty()) onLine(pending);

    // Its output may end before it does: the deadline holds for the exit too.
    int status = 0;
    while (!timedOut) {
        const pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == pid) return Describe(status);
        if (waited < 0 && errno != EINTR) {
            outcome.kind = ChildOutcome::Kind::Crashed;
            outcome.text = std::string("was lost: ") + std::strerror(errno);
            return outcome;
        }
        if (Clock::now() >= end) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // SIGKILL cannot be caught or ignored, so the blocking waitpid collects the child and leaves
    // no zombie.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    outcome.kind = ChildOutcome::Kind::TimedOut;
    outcome.text = fmt::format("did not finish within {:g} s and was stopped",
                               std::chrono::duration<double>(deadline).count());
    return outcome;
}

}  // namespace quillora
