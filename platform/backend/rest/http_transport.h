#pragma once
// HTTP for the backend client, carried by the engine's web worker: one thread
// and one curl multi handle for the whole process. Callbacks run on that
// thread; services post what the app sees to the main-thread queue.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace backend {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

struct HttpResponse {
    long status = 0;  // 0: no answer
    std::string body;
    std::string error;  // why there was no answer
    bool Ok() const { return status >= 200 && status < 300; }
};

// Any thread. `done` runs on the web worker thread. A request during which
// nothing moves for a minute ends without an answer.
void SendHttp(HttpRequest request, std::function<void(HttpResponse)> done);

// Reads the local file behind a "file://" address on the web worker thread
// (not the caller's), for uploads. `done(true, bytes, "")` or `done(false, "", why)`.
void ReadLocalFile(const std::string& fileAddress,
                   std::function<void(bool ok, std::string bytes, std::string error)> done);

}  // namespace backend
