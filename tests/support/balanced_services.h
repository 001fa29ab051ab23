#pragma once
// A deployment in miniature: N real `quillora-backend serve` processes on
// loopback over one data folder, behind haproxy (round-robin, health checks,
// a connection refused by a dead process tried on another). Each process can
// be killed on its own. Used by the integration tests and the scale-out bench.
//
//   BalancedServices services({.executable = exe, .folder = dir, .processes = 2,
//                              .serveArguments = {"--database", url}});
//   if (!services.Start(&error)) ...;
//   httplib::Client client("127.0.0.1", services.Port());
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace testing_support {

struct BalancedServicesSetup {
    std::filesystem::path executable;  // quillora-backend
    std::filesystem::path folder;      // the data folder and haproxy's config go here
    int processes = 2;
    std::vector<std::string> serveArguments;  // added to every "serve"
};

class BalancedServices {
  public:
    explicit BalancedServices(BalancedServicesSetup setup);
    ~BalancedServices();
    BalancedServices(const BalancedServices&) = delete;
    BalancedServices& operator=(const BalancedServices&) = delete;

    // Starts the processes at once (they race for the data folder's first
    // start), then haproxy in front once every one answers. False with the reason.
    bool Start(std::string* error);

    int Port() const { return _port; }  // the balancer's
    int ProcessPort(std::size_t index) const { return _processPorts.at(index); }
    std::size_t Processes() const { return _processes.size(); }
    // kill -9, reaped before it returns.
    void Kill(std::size_t index);

    std::filesystem::path DataDir() const { return _setup.folder / "data"; }
    std::string ApiKey() const;
    std::string AdminKey() const;

  private:
    bool StartBalancer(std::string* error);

    BalancedServicesSetup _setup;
    std::vector<std::unique_ptr<ChildProcess>> _processes;
    std::vector<int> _processPorts;
    std::unique_ptr<ChildProcess> _balancer;
    int _port = -1;
};

}  // namespace testing_support
