#pragma once
// The listening socket. A few event loops (one per core) carry every connection,
// so an idle or slow client costs a socket rather than a thread; the request
// threads only run handlers, and the bytes of bodies and streams pass between
// the two through small buffers. The APIs add their routes before Start; Stop
// returns once every request in progress has ended.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "server/http_routes.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace server {

class WorkerPool;

class HttpServer {
  public:
    // Requests run on `requestThreads` once their body is in; push streams and
    // bodies too large to wait for hold one of `streamThreads` while they last.
    HttpServer(std::size_t requestThreads, std::size_t streamThreads);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    HttpRoutes& Routes() { return _routes; }

    // Port 0 picks a free port. Connections wait in the backlog until Start.
    bool Bind(const std::string& host, int port, std::string* error);
    // Returns once connections are being accepted; add no route after it.
    bool Start(std::string* error);
    int Port() const { return _port; }
    void Stop();

    struct Exchange;

  private:
    friend struct Callbacks;

    // Called with the mutex held.
    void Start(const std::shared_ptr<Exchange>& exchange, WorkerPool& pool);
    void Run(const std::shared_ptr<Exchange>& exchange);
    void Finish(Exchange& exchange);
    bool ReadBody(Exchange& exchange, const httplib::ContentReceiver& receive);
    void Pump(Exchange& exchange);
    // Lets the event loop go on with a connection that waited for a handler.
    void Resume(Exchange& exchange, std::unique_lock<std::mutex>& lock);

    std::size_t _requestThreads;
    std::size_t _streamThreads;
    HttpRoutes _routes;
    int _socket = -1;
    int _port = -1;
    MHD_Daemon* _daemon = nullptr;
    std::unique_ptr<WorkerPool> _workers;
    std::unique_ptr<WorkerPool> _streamers;

    // Every exchange's hand-over state, and the running ones so that Stop can end them.
    std::mutex _mutex;
    std::condition_variable _idle;
    std::set<Exchange*> _running;
    std::size_t _suspended = 0;
    bool _stopping = false;
};

}  // namespace server
