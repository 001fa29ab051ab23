#include "apps/quillora/upload_gate.h"

#include <strings.h>

#include <chrono>

namespace quillora {
namespace {

// Hop-by-hop and length headers: each side writes its own.
bool PassesOn(const std::string& header) {
    for (const char* own :
         {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Keep-Alive", "REMOTE_ADDR",
          "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
        if (::strcasecmp(header.c_str(), own) == 0) return false;
    }
    return true;
}

}  // namespace

UploadGate::UploadGate(std::string serviceUrl, std::filesystem::path releaseFile)
    : _serviceUrl(std::move(serviceUrl)), _releaseFile(std::move(releaseFile)) {
    const auto forward = [this](const httplib::Request& request, httplib::Response& response) {
        Forward(request, response);
    };
    _server.Get(".*", forward);
    _server.Post(".*", forward);
    _server.Put(".*", forward);
    _server.Patch(".*", forward);
    _server.Delete(".*", forward);
    // One request per connection, so that stop() need not wait for idle ones.
    _server.set_keep_alive_max_count(1);
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port <= 0) return;
    _thread = std::thread([this] {
        _server.listen_after_bind();
        _listenEnded = true;
    });
    // Stopping before the loop runs would leave it running for good; a loop
    // that could not start ends the wait too.
    while (!_server.is_running() && !_listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

UploadGate::~UploadGate() {
    _server.stop();
    if (_thread.joinable()) _thread.join();
}

std::string UploadGate::BaseUrl() const {
    return _port > 0 ? "http://127.0.0.1:" + std::to_string(_port) : "";
}

void UploadGate::Forward(const httplib::Request& request, httplib::Response& response) const {
    std::error_code error;
    if (request.method == "POST" && !std::filesystem::exists(_releaseFile, error)) {
        response.status = 503;
        response.set_content("storage unavailable", "text/plain");
        return;
    }
    httplib::Client service(_serviceUrl);
    service.set_url_encode(false);  // the target goes on as it came
    httplib::Request onward;
    onward.method = request.method;
    onward.path = request.target;
    onward.body = request.body;
    for (const auto& [name, value] : request.headers) {
        if (PassesOn(name)) onward.headers.emplace(name, value);
    }
    auto answer = service.send(onward);
    if (!answer) {
        response.status = 502;
        return;
    }
    response.status = answer->status;
    for (const auto& [name, value] : answer->headers) {
        if (PassesOn(name)) response.headers.emplace(name, value);
    }
    response.body = answer->body;
}

}  // namespace quillora
