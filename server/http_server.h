#pragma once
// The listening socket and its request threads. The APIs add their routes
// before Start; Stop returns once every request in progress has ended.
#include <httplib.h>

#include <atomic>
#include <string>
#include <thread>

namespace server {

class HttpServer {
  public:
    // `maxPayload` bounds bodies the HTTP library reads whole; our routes read theirs
    // through request_body under their own limits.
    HttpServer(std::size_t threads, std::size_t maxPayload);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    httplib::Server& Routes() { return _server; }

    // Port 0 picks a free port. Connections wait in the backlog until Start.
    bool Bind(const std::string& host, int port, std::string* error);
    // Returns once connections are being accepted; add no route after it.
    bool Start(std::string* error);
    int Port() const { return _port; }
    void Stop();

  private:
    httplib::Server _server;
    std::thread _thread;
    std::atomic<bool> _listenEnded{false};
    int _port = -1;
};

}  // namespace server
