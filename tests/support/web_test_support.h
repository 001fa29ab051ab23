#pragma once
// Helpers for tests that make web requests: an HTTP server on a free loopback
// port, a port that refuses connections, and bounded waits for answers, either
// draining the main-thread queue the way the frame loop does or running frames.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/engine/frame_loop.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/web_request.h"
#include "tests/support/patience.h"

namespace testing_support {

// Add routes through Routes() before Start().
class LoopbackServer {
  public:
    LoopbackServer() = default;
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer() {
        if (!_thread.joinable()) return;
        _server.stop();
        _thread.join();
    }

    httplib::Server& Routes() { return _server; }

    void Start() {
        // The client keeps connections for reuse; one request per connection
        // lets stop() return without waiting for idle ones to time out.
        _server.set_keep_alive_max_count(1);
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        while (!_server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string Url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + std::string(path);
    }

  private:
    httplib::Server _server;
    int _port = -1;
    std::thread _thread;
};

// A loopback port that is bound but not listening: connecting is refused at once.
class RefusingPort {
  public:
    RefusingPort() : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length);
        _port = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(_socket); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return _port; }

  private:
    int _socket;
    int _port = 0;
};

// Drains the main-thread queue until the request is done or patience runs out.
inline bool WaitUntilDone(const engine::WebRequest& request) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        engine::MainThreadQueue::Instance().WaitForWork(std::chrono::milliseconds(20));
        engine::MainThreadQueue::Instance().Drain();
    }
    return request.IsDone();
}

// Runs frames until `condition` holds after one, up to the patience limit.
// Frames on the virtual clock take microseconds while answers take real time,
// so between frames it waits a little for work posted to the main thread.
// Returns the frames run, or -1 when patience ran out.
template <typename Condition>
int RunFramesUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    int frames = 0;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        engine::FrameLoop::Instance().RunFrame();
        ++frames;
        engine::MainThreadQueue::Instance().WaitForWork(std::chrono::milliseconds(1));
    }
    return frames;
}

// Polls a condition that other threads make true, up to the patience limit.
template <typename Condition>
bool Eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

inline std::vector<std::uint8_t> Bytes(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace testing_support
