#pragma once
// The demo's storage in front of its service, for the creator's phone: it
// passes every request on, but refuses uploads (503, as a storage that is out
// of order) until the demo releases it by making the release file. The
// creator meets a publication that fails however often it is tried, then one
// that goes through once the storage is back.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace quillora {

class UploadGate {
  public:
    // In front of the service at `serviceUrl` ("http://127.0.0.1:port").
    UploadGate(std::string serviceUrl, std::filesystem::path releaseFile);
    ~UploadGate();
    UploadGate(const UploadGate&) = delete;
    UploadGate& operator=(const UploadGate&) = delete;

    // "" when it could not listen.
    std::string BaseUrl() const;

  private:
    void Forward(const httplib::Request& request, httplib::Response& response) const;

    const std::string _serviceUrl;
    const std::filesystem::path _releaseFile;
    httplib::Server _server;
    int _port = -1;
    std::atomic<bool> _listenEnded{false};
    std::thread _thread;
};

}  // namespace quillora
