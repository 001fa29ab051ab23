/*
 * Relays each request to the service on the local port and copies the answer back, keeping the
 * names of the downloads that succeeded. One mutex guards that list, the refusal flag and the
 * pending stop, which the test changes while requests come in. It is not held while the service is
 * being asked, so a slow answer does not block the test's calls.
 */
#include "tests/integration/storage_proxy.h"
#include "tests/support/patience.h"

#include <strings.h>

#include <utility>

namespace testing_support {
namespace {

// Hop-by-hop and length headers: each side of the proxy writes its own.
bool PassesOn(const std::string& header) {
    for (const char* own :
         {"Host", "Content-Length", "Transfer-Encoding", "Connection", "Keep-Alive", "REMOTE_ADDR",
          "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"}) {
        // Header names ignore case in HTTP, so "content-length" is held back too.
        if (::strcasecmp(header.c_str(), own) == 0) return false;
    }
    return true;
}

// The last part of a download's object name ("albums%2Fa1%2F3.jpg" gives "3.jpg").
std::string FileName(const httplib::Request& request) {
    const std::string& path = request.path;  // decoded by the server
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole path is returned.
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

StorageProxy::StorageProxy(int servicePort) : _servicePort(servicePort) {
    const auto forward = [this](const httplib::Request& request, httplib::Response& response) {
        Forward(request, response);
    };
    _server.Routes().Get(".*", forward);
    _server.Routes().Post(".*", forward);
    _server.Routes().Put(".*", forward);
    _server.Routes().Patch(".*", forward);
    _server.Routes().Delete(".*", forward);
    _server.Start();
}

void StorageProxy::StopAfter(int count, std::function<void()> stop) {
    std::lock_guard lock(_mutex);
    // Kept as a list length: with 2 downloads noted and a count of 3 it becomes 5. The count must
    // be at least 1, as the list has already grown when the two are compared.
    _stopAfter = static_cast<int>(_downloads.size()) + count;
    _stop = std::move(stop);
}

void StorageProxy::RefuseUploads(bool refuse) {
    std::lock_guard lock(_mutex);
    _refuseUploads = refuse;
}

std::vector<std::string> StorageProxy::TakeDownloads() {
    std::lock_guard lock(_mutex);
    std::vector<std::string> taken;
    taken.swap(_downloads);
    // Shifts the mark with the emptied list: 5 less the 2 taken leaves 3 still to come.
    _stopAfter -= static_cast<int>(taken.size());
    return taken;
}

void StorageProxy::Forward(const httplib::Request& request, httplib::Response& response) {
    if (request.method != "GET") {
        std::lock_guard lock(_mutex);
        if (_refuseUploads) {
            response.status = 503;
            return;
        }
    }
    httplib::Client service("127.0.0.1", _servicePort);
    // Encoding again would turn "%2F" into "%252F" and name another object.
    service.set_url_encode(false);  // the target is passed on as it came
    service.set_read_timeout(PatienceSeconds, 0);
    httplib::Request onward;
    onward.method = request.method;
    onward.path = request.target;
    onward.body = request.body;
    for (const auto& [name, value] : request.headers) {
        if (PassesOn(name)) onward.headers.emplace(name, value);
    }
    auto answer = service.send(onward);
    if (!answer) {
        response.status = 502;  // the service is not there
        return;
    }
    response.status = answer->status;
    for (const auto& [name, value] : answer->headers) {
        if (PassesOn(name)) response.headers.emplace(name, value);
    }
    response.body = answer->body;

    const bool download = request.method == "GET" && request.get_param_value("alt") == "media";
    // The response is already filled in, so returning here still delivers it; a 404 is passed on
    // but not noted.
    if (!download || answer->status / 100 != 2) return;
    std::lock_guard lock(_mutex);
    _downloads.push_back(FileName(request));
    if (_stop && static_cast<int>(_downloads.size()) == _stopAfter) {
        // Emptied before the call, so it runs once. The mutex is held meanwhile, so the callback
        // must not call back into this proxy.
        std::exchange(_stop, nullptr)();
    }
}

}  // namespace testing_support
