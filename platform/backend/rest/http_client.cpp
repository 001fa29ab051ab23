/*
 * Performs HTTP requests over libcurl, either on a pool of worker threads or blocking on the
 * caller's thread. Send queues a job under _mutex and a worker in Work takes it; Work and Perform
 * both run the transfer through PerformOn. The flag _stopping refuses new jobs, releases waiting
 * workers and aborts running transfers through curl's progress callback. A job is answered by the
 * worker that took it, or by Shutdown if none did.
 */
#include "platform/backend/rest/http_client.h"

#include <curl/curl.h>

#include <cstdio>
#include <memory>

namespace backend {
namespace {

// Perform is static and may run on several threads before or beside a client, so the global setup
// is guarded for the whole process.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Holds pointers to PerformOn's arguments and locals, so it is valid only while that call runs.
struct Transfer {
    const std::atomic<bool>* stop;
    const HttpClient::DataSink* sink;
    std::string* body;
    std::FILE* upload = nullptr;
};

std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t bytes = size * count;
    // PerformOn sets the pointer even when the caller gave no sink, so the function object behind
    // it has to be tested as well.
    if (transfer->sink && *transfer->sink) {
        return (*transfer->sink)(std::string_view(data, bytes)) ? bytes : 0;
    }
    transfer->body->append(data, bytes);
    return bytes;
}

std::size_t OnUploadData(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t read = std::fread(buffer, 1, size * count, transfer->upload);
    // fread returns 0 both at the end of the file and on an error. Passing on 0 for an error would
    // tell curl that the body is complete.
    if (read == 0 && std::ferror(transfer->upload)) return CURL_READFUNC_ABORT;
    return read;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop->load() ? 1 : 0;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

struct CurlHandle : std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> {
    explicit CurlHandle(CURL* c) : unique_ptr(c, curl_easy_cleanup) {}
};

HttpResponse PerformOn(CURL* c, const HttpRequest& request, const std::atomic<bool>& stop,
                       const HttpClient::DataSink& sink, bool longLived) {
    HttpResponse response;
    if (!c) {
        response.error = "cannot start an HTTP transfer";
        return response;
    }
    Transfer transfer{&stop, &sink, &response.body};
    std::unique_ptr<std::FILE, FileCloser> upload;
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    if (!longLived) {
        // A stalled answer fails instead of hanging; long-lived streams idle on purpose.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    }
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    if (!request.bodyFile.empty()) {
        upload.reset(std::fopen(request.bodyFile.c_str(), "rb"));
        std::error_code ec;
        auto size = std::filesystem::file_size(request.bodyFile, ec);
        // The size is needed as well as the open file, because it is announced to the server as
        // the length of the body.
        if (!upload || ec) {
            response.error = "cannot read " + request.bodyFile.string();
            return response;
        }
        transfer.upload = upload.get();
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, OnUploadData);
        curl_easy_setopt(c, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    } else if (request.method != "GET" || !request.body.empty()) {
        // Curl does not copy this buffer, so the request must stay unchanged until the transfer
        // ends. The explicit size lets the body contain null bytes, and an empty one is sent with
        // length 0.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    // A PUT, for example, is set up as a POST above and only its method word is replaced here.
    if (request.method != "GET" && request.method != "POST") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }

    // A header name without a value removes the header curl would add itself, so a large upload
    // does not pause for a "100 Continue" answer.
    curl_slist* headers = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                           curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

    CURLcode result = curl_easy_perform(c);
    // With a sink, a write error means the sink returned false to end the transfer. That counts as
    // an answer: the status is reported and the error stays empty.
    if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && sink)) {
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
    } else {
        // A failed read of the upload file gives the same curl code as a stop, so the flag tells
        // the two apart. In this branch the status stays 0 even if headers had already arrived.
        response.aborted = result == CURLE_ABORTED_BY_CALLBACK && stop.load();
        response.error = curl_easy_strerror(result);
    }
    return response;
}

}  // namespace

HttpClient::HttpClient(std::size_t workers) {
    InitCurlOnce();
    for (std::size_t i = 0; i < workers; ++i) _workers.emplace_back([this] { Work(); });
}

HttpClient::~HttpClient() {
    Shutdown();
}

void HttpClient::Send(HttpRequest request, Callback done) {
    {
        // The flag is tested and the job queued under one lock, so no job can enter the queue
        // after Shutdown has emptied it.
        std::lock_guard lock(_mutex);
        if (!_stopping) {
            _queue.push_back({std::move(request), std::move(done)});
            _wake.notify_one();
            return;
        }
    }
    HttpResponse aborted;
    aborted.aborted = true;
    aborted.error = "the backend client has shut down";
    // Runs on the caller's thread with the mutex released, so the callback may itself call Send.
    done(std::move(aborted));
}

// Queued jobs are taken out under the lock, but their callbacks run on the calling thread after
// the workers have been joined. A second call finds no jobs and no workers and does nothing.
void HttpClient::Shutdown() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
        dropped.swap(_queue);
    }
    _wake.notify_all();
    for (auto& worker : _workers) {
        if (worker.joinable()) worker.join();
    }
    _workers.clear();
    for (auto& job : dropped) {
        HttpResponse aborted;
        aborted.aborted = true;
        aborted.error = "the backend client has shut down";
        job.done(std::move(aborted));
    }
}

void HttpClient::Work() {
    // One handle per worker keeps its connections open between requests.
    CurlHandle curl(curl_easy_init());
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // Stopping comes before remaining work: jobs still queued are left for Shutdown to
            // answer.
            if (_stopping) return;
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        // The handle still holds options pointing into the previous PerformOn call, which has
        // returned. The reset clears them but keeps open connections for reuse.
        if (curl) curl_easy_reset(curl.get());
        // The mutex is free during the transfer and the callback, so other workers go on taking
        // jobs. A null handle yields an error response.
        job.done(PerformOn(curl.get(), job.request, _stopping, {}, false));
    }
}

// Makes a handle for this call alone, so concurrent calls share no curl state, but no connection
// is kept for the next one either.
HttpResponse HttpClient::Perform(const HttpRequest& request, const std::atomic<bool>& stop,
                                 const DataSink& sink, bool longLived) {
    InitCurlOnce();
    CurlHandle curl(curl_easy_init());
    return PerformOn(curl.get(), request, stop, sink, longLived);
}

}  // namespace backend
