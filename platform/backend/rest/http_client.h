#pragma once
// HTTP for the backend client over libcurl, kept out of this header. Requests
// run on a small pool of worker threads; their callbacks run there too.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace backend {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::filesystem::path bodyFile;  // when set, the body is streamed from this file
};

struct HttpResponse {
    long status = 0;  // 0: no answer
    std::string body;
    std::string error;     // why there was no answer
    bool aborted = false;  // the client shut down before the answer
    bool Ok() const { return status >= 200 && status < 300; }
};

class HttpClient {
  public:
    using Callback = std::function<void(HttpResponse)>;
    // Receives the body piece by piece; returning false ends the transfer.
    using DataSink = std::function<bool(std::string_view)>;

    explicit HttpClient(std::size_t workers = 4);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any thread. `done` runs on a worker thread, or at once (aborted) after Shutdown.
    void Send(HttpRequest request, Callback done);

    // Aborts running transfers, answers queued ones as aborted and joins the
    // workers. Idempotent; not from a worker thread.
    void Shutdown();

    // One blocking transfer on the calling thread, for long-lived streams.
    // `stop` aborts it; without `sink` the body is collected in the response.
    static HttpResponse Perform(const HttpRequest& request, const std::atomic<bool>& stop,
                                const DataSink& sink = {}, bool longLived = false);

  private:
    struct Job {
        HttpRequest request;
        Callback done;
    };
    void Work();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Job> _queue;
    std::atomic<bool> _stopping{false};
    std::vector<std::thread> _workers;
};

}  // namespace backend
