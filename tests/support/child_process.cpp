/*
 * Spawns a program with posix_spawn and sends its standard output into a pipe that ReadLine reads
 * through a FILE. The methods share _pid, which is positive from a successful spawn until Wait has
 * reaped the child; outside that span Signal does nothing and Wait returns -1.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(std::vector<std::string> arguments,
                           std::vector<std::string> environment) {
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable) envp.push_back(*variable);
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of spawned programs, while the dup2 copy on standard
    // output survives the exec.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    _out = ::fdopen(pipeFds[0], "r");
}

ChildProcess::~ChildProcess() {
    if (_pid > 0) {
        Signal(SIGKILL);
        Wait();
    }
    if (_out) std::fclose(_out);
}

std::string ChildProcess::ReadLine() {
    char line[4096];
    if (!_out || !std::fgets(line, sizeof line, _out)) return "";
    std::string text = line;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

void ChildProcess::Signal(int signal) {
    if (_pid > 0) ::kill(_pid, signal);
}

int ChildProcess::Wait() {
    if (_pid <= 0) return -1;
    int status = 0;
    while (::waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once reaped, the number may go to another process, so a later Signal must not use it.
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
