#pragma once
// A small proxy of our own in front of the service's file storage: it passes
// every request on and notes each file download the service answered, so a
// test knows exactly which files were fetched; it can stop the service right
// after a given download, as a server that goes down in the middle of one,
// and refuse uploads, as a storage that is out of order.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/web_test_support.h"

namespace testing_support {

class StorageProxy {
  public:
    // In front of the service on `servicePort`, which may stop and start again there.
    explicit StorageProxy(int servicePort);

    std::string BaseUrl() const { return _server.Url(""); }
    // Runs `stop` once, right after the service answered download number `count`
    // (counted from now) and before the answer reaches the app.
    void StopAfter(int count, std::function<void()> stop);
    // While set, every upload (any request but a GET) is answered 503 and
    // never reaches the service.
    void RefuseUploads(bool refuse);
    // The file names ("3.jpg") of the downloads the service answered since the
    // last call, in order.
    std::vector<std::string> TakeDownloads();

  private:
    void Forward(const httplib::Request& request, httplib::Response& response);

    const int _servicePort;
    std::mutex _mutex;
    std::vector<std::string> _downloads;
    int _stopAfter = 0;
    bool _refuseUploads = false;
    std::function<void()> _stop;
    // Last, so that it stops answering before what its answers use goes.
    LoopbackServer _server;
};

}  // namespace testing_support
