#include "server/http_server.h"

#include <chrono>

#include "server/http_replies.h"
#include "server/worker_pool.h"

namespace server {

HttpServer::HttpServer(std::size_t threads, std::size_t maxPayload) {
    _server.new_task_queue = [threads] { return new WorkerPool(threads); };
    _server.set_payload_max_length(maxPayload);
    _server.set_tcp_nodelay(true);
    // Idle kept-alive connections hold a request thread; let them go soon. Stop
    // also waits for each to time out (the HTTP library does not end idle ones
    // when it stops), and an app that embeds the service waits that long to quit.
    _server.set_keep_alive_max_count(1000);
    _server.set_keep_alive_timeout(1);
    _server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            if (!res.body.empty() || res.is_chunked_content_provider_ || res.content_length_ > 0) {
                return httplib::Server::HandlerResponse::Unhandled;
            }
            ReplyPlainError(res, res.status);
            return httplib::Server::HandlerResponse::Handled;
        }));
    _server.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                     std::exception_ptr) { ReplyPlainError(res, 500); });
}

HttpServer::~HttpServer() {
    Stop();
}

bool HttpServer::Bind(const std::string& host, int port, std::string* error) {
    if (port == 0) {
        _port = _server.bind_to_any_port(host);
    } else {
        _port = _server.bind_to_port(host, port) ? port : -1;
    }
    if (_port <= 0) {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
        _port = -1;
        return false;
    }
    return true;
}

bool HttpServer::Start(std::string* error) {
    _listenEnded = false;
    _thread = std::thread([this] {
        _server.listen_after_bind();
        _listenEnded = true;
    });
    // stop() is a no-op until the accept loop runs, so wait for it; the socket
    // already listens, so no connection is lost meanwhile.
    while (!_server.is_running() && !_listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (_listenEnded) {
        _thread.join();
        if (error) *error = "the listening socket failed";
        _port = -1;
        return false;
    }
    return true;
}

void HttpServer::Stop() {
    if (!_thread.joinable()) return;
    _server.stop();
    _thread.join();
}

}  // namespace server
