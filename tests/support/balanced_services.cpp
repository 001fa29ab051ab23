#include "tests/support/balanced_services.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>

#include "tests/support/patience.h"

namespace testing_support {
namespace {

// A port nothing listens on now; haproxy cannot be asked for one of its own.
int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// haproxy says "READY=1" on the systemd notification socket once its
// listeners are bound, which is what the wait below is for.
class ReadinessSocket {
  public:
    ReadinessSocket() {
        std::random_device random;
        _name = "quillora-haproxy-" + std::to_string(::getpid()) + "-" + std::to_string(random());
        _fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        _name.copy(address.sun_path + 1, sizeof address.sun_path - 2);  // abstract: no file
        auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + _name.size());
        if (::bind(_fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~ReadinessSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    std::string Variable() const { return "NOTIFY_SOCKET=@" + _name; }
    // False if it does not get ready within the tests' patience or `process` ends first.
    bool WaitReady(ChildProcess& process) {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (_fd >= 0 && process.Started() && std::chrono::steady_clock::now() < deadline) {
            pollfd ready{_fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char message[512];
            auto size = ::recv(_fd, message, sizeof message - 1, 0);
            if (size > 0 && std::string(message, static_cast<std::size_t>(size)).find("READY=1") !=
                                std::string::npos) {
                return true;
            }
        }
        return false;
    }

  private:
    std::string _name;
    int _fd = -1;
};

std::string ReadKey(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string key;
    std::getline(in, key);
    return key;
}

}  // namespace

BalancedServices::BalancedServices(BalancedServicesSetup setup) : _setup(std::move(setup)) {}

BalancedServices::~BalancedServices() {
    if (_balancer) {
        _balancer->Signal(SIGTERM);
        _balancer->Wait();
    }
    for (auto& process : _processes) {
        process->Signal(SIGTERM);
        process->Wait();
    }
}

bool BalancedServices::Start(std::string* error) {
    for (int i = 0; i < _setup.processes; ++i) {
        std::vector<std::string> arguments = {_setup.executable.string(), "serve",  "--data",
                                              DataDir().string(),         "--port", "0"};
        arguments.insert(arguments.end(), _setup.serveArguments.begin(),
                         _setup.serveArguments.end());
        _processes.push_back(std::make_unique<ChildProcess>(arguments));
    }
    for (auto& process : _processes) {
        // The port line comes once the process answers; nothing at all when it cannot start.
        std::string line = process->ReadLine();
        if (line.empty()) {
            *error = "a service process did not start (exit status " +
                     std::to_string(process->Wait()) + ")";
            return false;
        }
        _processPorts.push_back(std::stoi(line));
    }
    return StartBalancer(error);
}

bool BalancedServices::StartBalancer(std::string* error) {
    _port = FreeLoopbackPort();
    auto config = _setup.folder / "haproxy.cfg";
    {
        std::ofstream out(config);
        // Frequent health checks so that a killed process is out within a fraction
        // of a second (it refuses the check's connection at once); a connection a
        // dead process refuses goes to another at once (redispatch). The checks'
        // and the exchanges' limits are the tests' patience, so that a process
        // slow under load is never taken out: only a hang reaches them.
        const std::string patience = std::to_string(PatienceSeconds) + "s";
        out << "defaults\n"
               "  mode http\n"
               "  timeout connect 1s\n"
               "  timeout check "
            << patience << "\n  timeout client " << patience << "\n  timeout server " << patience
            << "\n"
               "  timeout tunnel 1h\n"
               "  retries 3\n"
               "  option redispatch 1\n"
               "frontend quillora\n"
               "  bind 127.0.0.1:"
            << _port
            << "\n"
               "  default_backend services\n"
               "backend services\n"
               "  balance roundrobin\n"
               "  option httpchk\n"
               "  http-check send meth GET uri /web/book.css\n"
               "  default-server check inter 200ms fall 1 rise 1\n";
        for (std::size_t i = 0; i < _processPorts.size(); ++i) {
            out << "  server s" << i << " 127.0.0.1:" << _processPorts[i] << "\n";
        }
        if (!out) {
            *error = "cannot write " + config.string();
            return false;
        }
    }
    ReadinessSocket readiness;
    _balancer = std::make_unique<ChildProcess>(
        std::vector<std::string>{"/usr/sbin/haproxy", "-Ws", "-q", "-f", config.string()},
        std::vector<std::string>{readiness.Variable()});
    if (!readiness.WaitReady(*_balancer)) {
        *error = "haproxy did not start";
        return false;
    }
    return true;
}

void BalancedServices::Kill(std::size_t index) {
    _processes.at(index)->Signal(SIGKILL);
    _processes.at(index)->Wait();
}

std::string BalancedServices::ApiKey() const {
    return ReadKey(DataDir() / "api-key");
}

std::string BalancedServices::AdminKey() const {
    return ReadKey(DataDir() / "admin-key");
}

}  // namespace testing_support
