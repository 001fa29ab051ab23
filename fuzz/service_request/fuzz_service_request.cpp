// Anyone can send the service bytes. Each input is one connection's worth of
// raw request text sent over loopback to a service started once, so the HTTP
// layer, the routes, body and header parsing, multipart, form fields, tree
// paths and values, tokens and stored files all see it. The service must
// answer (or close) and stay up for the next input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "server/service.h"

namespace {

server::Service& TheService() {
    static std::unique_ptr<server::Service> service = [] {
        auto dir =
            std::filesystem::temp_directory_path() / ("fuzz-service-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        server::ServiceOptions options;
        options.dataDir = dir;
        options.log = [](server::LogLevel, std::string_view) {};
        auto started = std::make_unique<server::Service>(options);
        std::string error;
        if (!started->Start(&error)) std::abort();
        return started;
    }();
    return *service;
}

int Connect(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A service that stops taking connections is a finding; a moment's refusal
    // while it catches up is not.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) std::abort();
        timeval timeout{0, 500000};  // held-open streams and kept-alive connections end here
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        // Closing with a reset leaves no TIME_WAIT behind, so millions of inputs
        // do not run out of local ports.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
        ::close(fd);
        ::usleep(10000);
    }
    std::perror("the service takes no more connections");
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& service = TheService();
    int fd = Connect(service.Port());
    std::size_t sent = 0;
    while (sent < size) {
        auto n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the service may close early on a bad request
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    ::close(fd);
    if (!service.IsRunning()) std::abort();
    return 0;
}
