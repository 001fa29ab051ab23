#pragma once
// The one thread that carries out web requests: every http(s) transfer runs
// through one curl multi handle on it, and file addresses are read and images
// decoded on it between two polls. Requests talk to it only through this
// header; curl stays inside web_worker.cpp.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/image_codec.h"
#include "platform/engine/web_request.h"

namespace engine {

// Shared by a request (main thread) and its transfer (worker thread).
struct TransferControl {
    std::atomic<bool> cancelled{false};
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> expected{0};  // body size, 0 while unknown
};

// What happens to a body that arrived whole, still on the worker.
enum class ResponseDecoding { None, Image };

struct TransferOrder {
    std::string url;
    std::string method = "GET";
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
    ResponseDecoding decoding = ResponseDecoding::None;
    // Above 0: the transfer fails when no byte moves for this many seconds.
    long stallSeconds = 0;
    // Above 0: the transfer fails once the body grows past this many bytes.
    long long maxBodyBytes = 0;
    // Not empty: the body of an http(s) answer goes to this file as it
    // arrives instead of into memory; a failed transfer leaves no file.
    std::filesystem::path saveTo;
};

struct TransferOutcome {
    WebRequestResult result = WebRequestResult::ConnectionError;
    std::string error;
    long responseCode = 0;
    std::vector<std::uint8_t> data;
    PixelImage image;  // for ResponseDecoding::Image on success
};

class WebWorker {
  public:
    // Runs on the worker thread, once, unless the transfer was cancelled
    // before it ended. It may still run after a cancel that came too late;
    // the receiver must check.
    using Completion = std::function<void(TransferOutcome)>;

    static WebWorker& Instance();
    ~WebWorker();
    WebWorker(const WebWorker&) = delete;
    WebWorker& operator=(const WebWorker&) = delete;

    void Start(TransferOrder order, std::shared_ptr<TransferControl> control, Completion done);

    // Sets the cancel flag and makes the worker notice it at once.
    void Cancel(TransferControl& control);

    // For tools and the headless demo on the virtual clock: blocks until no
    // transfer is under way (each ended one has posted its completion, or was
    // cancelled), or the timeout passes. Returns whether the worker is idle.
    // A transfer started from a completion keeps it busy.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

  private:
    WebWorker();
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine
