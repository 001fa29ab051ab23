#pragma once
// A loopback HTTP server that plays the backend for tests of the REST client:
// it records every request and answers from handlers the test installs.
#include <httplib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend/rest/rest_services.h"
#include "platform/backend/service_exception.h"
#include "platform/backend/task.h"
#include "platform/engine/main_thread_queue.h"
#include "tests/support/web_test_support.h"

namespace backend::testing_rest {

struct Received {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string body;
    std::string authorization;
    std::string contentType;
};

class FakeServer {
  public:
    using Handler = std::function<void(const Received&, httplib::Response&)>;

    // Answers every method on `path` (a regex of httplib's routes).
    void On(const std::string& path, Handler handler) {
        auto record = [this, handler](const httplib::Request& request,
                                      httplib::Response& response) {
            Received received{request.method,
                              request.path,
                              {},
                              request.body,
                              request.get_header_value("Authorization"),
                              request.get_header_value("Content-Type")};
            for (const auto& [name, value] : request.params) received.query[name] = value;
            {
                std::lock_guard lock(_mutex);
                _received.push_back(received);
            }
            handler(received, response);
        };
        auto& routes = _server.Routes();
        routes.Get(path, record);
        routes.Post(path, record);
        routes.Put(path, record);
        routes.Delete(path, record);
    }
    // JSON `body` with `status` for every request on `path`.
    void Answer(const std::string& path, int status, const std::string& body) {
        On(path, [status, body](const Received&, httplib::Response& response) {
            response.status = status;
            response.set_content(body, "application/json");
        });
    }

    void Start() { _server.Start(); }
    std::string Url() const { return _server.Url(""); }

    std::vector<Received> Requests() const {
        std::lock_guard lock(_mutex);
        return _received;
    }

    // Client endpoints that name this server as the one base address.
    Endpoints ClientEndpoints() const {
        engine::Settings settings;
        settings.backend.baseUrl = Url();
        settings.backend.apiKey = "test-key";
        return Endpoints::FromSettings(settings);
    }

  private:
    testing_support::LoopbackServer _server;
    mutable std::mutex _mutex;
    std::vector<Received> _received;
};

// Drains the main-thread queue until `task` has ended or patience runs out.
template <typename T>
bool Await(const Task<T>& task) {
    return testing_support::Eventually([&] {
        engine::MainThreadQueue::Instance().Drain();
        return task.IsCompleted();
    });
}

// The service's error code the way the app digs for it: an aggregate whose
// first inner exception is the service's own; -1 when the shape differs.
template <typename T>
int ErrorCode(const Task<T>& task) {
    auto error = task.Exception();
    if (!error || error->InnerExceptions().empty()) return -1;
    auto* service = dynamic_cast<const ServiceException*>(error->InnerExceptions()[0].get());
    return service ? service->ErrorCode() : -1;
}

}  // namespace backend::testing_rest
