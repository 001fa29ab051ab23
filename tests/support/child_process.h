#pragma once
// A program run as a child of the test (or bench), its standard output read
// line by line; standard error stays the parent's, so its complaints show in
// the test's output. Killed and reaped on destruction if still running.
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

class ChildProcess {
  public:
    // `arguments` start with the program's path; `environment` adds "NAME=value" pairs.
    explicit ChildProcess(std::vector<std::string> arguments,
                          std::vector<std::string> environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return _pid > 0; }
    pid_t Pid() const { return _pid; }
    // The next line of its output without the line feed; "" at its end.
    std::string ReadLine();
    void Signal(int signal);
    // The exit status, -1 when it did not exit normally.
    int Wait();

  private:
    pid_t _pid = -1;
    std::FILE* _out = nullptr;
};

}  // namespace testing_support
