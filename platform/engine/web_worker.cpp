/*
 * Runs transfers on one background thread that drives a curl multi handle. Start() queues a job
 * and wakes the thread; its loop takes the queued jobs, drops cancelled transfers, lets curl move
 * data, completes what has ended and then sleeps in curl's poll. File addresses are read whole on
 * the same thread, without curl. Images are decoded there too, before the completion is called,
 * also on that thread. The queue and the stop flag are guarded by a mutex, the active transfers
 * belong to the worker thread, and the transfer control is the channel for cancelling and for
 * progress.
 */
#include "platform/engine/web_worker.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/engine/file_address.h"
#include "platform/engine/main_thread_queue.h"
#include "platform/engine/web_traffic.h"

namespace engine {
namespace {

// Counts the transfers under way; a job holds one ticket from Start until it
// is dropped, which is after its completion ran.
struct Busy {
    std::mutex mutex;
    std::condition_variable idle;
    std::size_t count = 0;
};

class BusyTicket {
  public:
    // Holds no ticket. It exists so that a Transfer can be made with an empty Job and have the
    // real one moved in.
    BusyTicket() : _busy(nullptr) {}
    explicit BusyTicket(Busy& busy) : _busy(&busy) {
        std::lock_guard lock(busy.mutex);
        ++busy.count;
    }
    // The source is left with null, so a ticket is given back once however often its job moves
    // between queue, Begin and Transfer.
    BusyTicket(BusyTicket&& other) noexcept : _busy(std::exchange(other._busy, nullptr)) {}
    BusyTicket& operator=(BusyTicket&& other) noexcept {
        if (this != &other) {
            Release();
            _busy = std::exchange(other._busy, nullptr);
        }
        return *this;
    }
    ~BusyTicket() { Release(); }

  private:
    void Release() {
        if (!_busy) return;
        std::lock_guard lock(_busy->mutex);
        // The count changes under the mutex that WaitUntilIdle waits with, so a waiter cannot miss
        // the step to zero.
        if (--_busy->count == 0) _busy->idle.notify_all();
        _busy = nullptr;
    }
    Busy* _busy;
};

struct Job {
    TransferOrder order;
    std::shared_ptr<TransferControl> control;
    WebWorker::Completion done;
    BusyTicket ticket;
};

// One http(s) transfer; curl's callbacks point at it, so it stays put in memory.
struct Transfer {
    Job job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::vector<std::uint8_t> data;
    std::ofstream file;  // for an order that saves its body
    std::uint64_t bodyBytes = 0;
    std::string statusLine;
    std::string failure;  // ours, when a callback gave up
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle goes first because it still refers to the header list. Both are released
    // before the members are destroyed, so the error buffer and the body outlive the handle that
    // points at them.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

bool IsHttpAddress(std::string_view url) {
    return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

std::string BodyTooLarge(long long limit) {
    return "The response is larger than the limit of " + std::to_string(limit) + " bytes";
}

// Returning fewer bytes than were offered makes curl end the transfer with a write error.
// `failure` holds the real reason, which Finish prefers over curl's own text.
std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (transfer.job.control->cancelled) return 0;
    const auto& order = transfer.job.order;
    transfer.bodyBytes += length;
    // Checked before the chunk is stored: with a limit of 100 and 90 bytes held, a chunk of 20
    // makes 110 and is refused whole. A limit of zero or less means no limit. This also catches
    // bodies whose size was not announced, which OnProgress cannot.
    if (order.maxBodyBytes > 0 &&
        transfer.bodyBytes > static_cast<std::uint64_t>(order.maxBodyBytes)) {
        transfer.failure = BodyTooLarge(order.maxBodyBytes);
        return 0;
    }
    if (transfer.file.is_open()) {
        if (!transfer.file.write(bytes, static_cast<std::streamsize>(length))) {
            transfer.failure = "Cannot write file " + order.saveTo.string();
            return 0;
        }
    } else {
        // An exception must not travel through curl's C code, so running out of memory becomes an
        // ordinary failure here.
        try {
            transfer.data.insert(transfer.data.end(), bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            transfer.failure = "Not enough memory for the response";
            return 0;
        }
    }
    // Published after the chunk is stored, so a refused chunk does not show in the progress.
    transfer.job.control->received = transfer.bodyBytes;
    return length;
}

// Keeps the status line of the last response (after redirects) for the error text.
std::size_t OnHeader(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    std::string_view line(bytes, size * count);
    // Each response in a redirect chain begins with its own status line, and a later one
    // overwrites the one before.
    if (line.starts_with("HTTP/")) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
        transfer.statusLine = line;
    }
    return size * count;
}

int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    auto& control = *transfer.job.control;
    // curl reports a total of zero until it knows the size; `expected` then keeps its value and
    // the progress reads as unknown.
    if (total > 0) control.expected = static_cast<std::uint64_t>(total);
    // A body announced larger than the limit is not waited for.
    const long long limit = transfer.job.order.maxBodyBytes;
    if (limit > 0 && total > limit) {
        transfer.failure = BodyTooLarge(limit);
        return 1;
    }
    return control.cancelled ? 1 : 0;
}

// Needs the job in its final place: curl is given pointers to the transfer, its error buffer and
// the order's body. On false the caller drops the transfer, whose destructor frees what was made
// so far.
bool Configure(Transfer& transfer) {
    const auto& order = transfer.job.order;
    for (const auto& [name, value] : order.headers) {
        auto* list = curl_slist_append(transfer.headers, (name + ": " + value).c_str());
        // A failed append returns null and leaves the old list intact; assigning it straight to
        // `headers` would lose that list.
        if (!list) return false;
        transfer.headers = list;
    }
    if (!order.saveTo.empty()) {
        // Opened before the server is contacted, so a path that cannot be written fails early.
        // What the file held before is emptied at this point.
        transfer.file.open(order.saveTo, std::ios::binary | std::ios::trunc);
        if (!transfer.file) return false;
    }
    CURL* easy = transfer.easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, order.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    // curl must not use signals for its timeouts here, because it runs on a thread of a larger
    // program.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorBuffer);
    // A server must not be able to send us to a file or another protocol.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    // curl skips the progress callback by default; without this line OnProgress would not run.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    if (transfer.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    // With 30, connecting may take 30 seconds, and after that the transfer ends if it stays below
    // 1 byte per second for 30 seconds. There is no limit on the total time, so a slow download
    // that keeps moving goes on. Zero or less leaves curl's defaults.
    if (order.stallSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, order.stallSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, order.stallSeconds);
    }
    if (order.method != "GET") {
        static const char empty[] = "";
        // An empty vector may give a null pointer, and curl takes null as a request to fetch the
        // body through a read callback. The explicit size lets a body contain zero bytes.
        const void* body = order.body.empty() ? empty : static_cast<const void*>(order.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(order.body.size()));
        // curl keeps this pointer and does not copy the body, so the order must stay unchanged
        // until the transfer ends. Setting it also makes the request a POST; for another method
        // such as PUT, the option below replaces just the word sent.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
        if (order.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, order.method.c_str());
    }
    return true;
}

// Headers and bodies both ways, of every request a redirect led to.
void CountTraffic(CURL* easy) {
    long requestHeaders = 0;
    long responseHeaders = 0;
    curl_off_t bodyUp = 0;
    curl_off_t bodyDown = 0;
    curl_easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestHeaders);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &responseHeaders);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &bodyUp);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &bodyDown);
    WebTraffic::Add(static_cast<std::uint64_t>(requestHeaders + bodyUp),
                    static_cast<std::uint64_t>(responseHeaders + bodyDown));
}

// Turns curl's verdict into an outcome: our own failure text comes first, then curl's error, then
// the HTTP status. The two error branches leave `result` at its initial value. A status of 400 or
// more is no error to curl, so the body of such an answer is kept in the data.
TransferOutcome Finish(Transfer& transfer, CURLcode code) {
    CountTraffic(transfer.easy);
    TransferOutcome outcome;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &outcome.responseCode);
    if (!transfer.failure.empty()) {
        outcome.error = transfer.failure;
    } else if (code != CURLE_OK) {
        outcome.error = transfer.errorBuffer[0] ? transfer.errorBuffer : curl_easy_strerror(code);
    } else {
        outcome.result = outcome.responseCode >= 400 ? WebRequestResult::ProtocolError
                                                     : WebRequestResult::Success;
        if (outcome.responseCode >= 400) {
            outcome.error = transfer.statusLine.empty()
                                ? "HTTP error " + std::to_string(outcome.responseCode)
                                : transfer.statusLine;
        }
        outcome.data = std::move(transfer.data);
    }
    const auto& saveTo = transfer.job.order.saveTo;
    if (!saveTo.empty()) {
        // Closing flushes the last buffered bytes, so a full disk may show up here after curl has
        // reported success. The file is closed before it is removed because some systems refuse to
        // delete an open file.
        transfer.file.close();
        if (outcome.result == WebRequestResult::Success && !transfer.file) {
            outcome.result = WebRequestResult::ConnectionError;
            outcome.error = "Cannot write file " + saveTo.string();
        }
        std::error_code ignored;  // nothing was there to remove
        if (outcome.result != WebRequestResult::Success) std::filesystem::remove(saveTo, ignored);
    }
    return outcome;
}

// Blocks the worker thread until the whole file is read, so other transfers wait meanwhile. It
// leaves the response code untouched.
TransferOutcome ReadFile(const Job& job) {
    TransferOutcome outcome;
    if (job.order.method != "GET") {
        outcome.error = "File addresses can only be read";
        return outcome;
    }
    std::filesystem::path path;
    if (!PathFromFileAddress(job.order.url, path, outcome.error)) return outcome;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        outcome.error = "Cannot read file " + path.string() + ": " + ec.message();
        return outcome;
    }
    job.control->expected = size;
    if (job.order.maxBodyBytes > 0 && size > static_cast<std::uint64_t>(job.order.maxBodyBytes)) {
        outcome.error = BodyTooLarge(job.order.maxBodyBytes);
        return outcome;
    }
    try {
        outcome.data.resize(size);
    } catch (const std::bad_alloc&) {
        outcome.error = "Not enough memory to read file " + path.string();
        return outcome;
    }
    std::ifstream in(path, std::ios::binary);
    // The read must deliver exactly the size asked for above. If the file has shrunk since, the
    // read fails and the partial data is discarded. An empty file reads zero bytes and succeeds.
    if (!in.read(reinterpret_cast<char*>(outcome.data.data()),
                 static_cast<std::streamsize>(size))) {
        outcome.error = "Cannot read file " + path.string();
        outcome.data = {};
        return outcome;
    }
    job.control->received = size;
    outcome.result = WebRequestResult::Success;
    return outcome;
}

// Outcomes that already failed pass through unchanged, so their error is not replaced by a
// decoding error. The undecoded bytes stay in `data` either way.
void Decode(TransferOutcome& outcome, ResponseDecoding decoding) {
    if (outcome.result != WebRequestResult::Success || decoding != ResponseDecoding::Image) return;
    std::string reason;
    if (!DecodeImage(outcome.data, outcome.image, reason)) {
        outcome.result = WebRequestResult::DataProcessingError;
        outcome.error = "Cannot decode texture: " + reason;
    }
}

// A cancel that comes just after this check still lets the completion run, so the receiver has to
// check again, as WebRequest does on the main thread.
void Complete(Job& job, TransferOutcome outcome) {
    if (!job.control->cancelled) job.done(std::move(outcome));
}

}  // namespace

struct WebWorker::Impl {
    Busy busy;  // first: outlives the jobs that hold tickets
    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::vector<Job> incoming;                      // guarded by mutex
    bool stopping = false;                          // guarded by mutex
    std::vector<std::unique_ptr<Transfer>> active;  // worker thread only

    Impl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        // Started in the constructor's body, when `multi` and the members declared after `thread`
        // exist; Run uses them at once.
        thread = std::thread([this] { Run(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        // Joining first gives this thread sole use of `active`. Then curl's order applies: handles
        // leave the multi handle, are cleaned up by their transfers, and the multi handle goes
        // last. Jobs still queued or active are dropped without a completion.
        thread.join();
        for (auto& transfer : active) curl_multi_remove_handle(multi, transfer->easy);
        active.clear();
        curl_multi_cleanup(multi);
        curl_global_cleanup();
    }

    void Run() {
        for (;;) {
            std::vector<Job> jobs;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                // Swapping keeps the lock short: reading and decoding files in Begin would
                // otherwise block Start() on the main thread.
                jobs.swap(incoming);
            }
            for (auto& job : jobs) Begin(std::move(job));
            DropCancelled();
            int running = 0;
            curl_multi_perform(multi, &running);
            CollectFinished();
            // Sleeps until there is network activity, a wakeup or one second has passed. A wakeup
            // sent before the poll begins is remembered by curl, so a job queued during the steps
            // above is not left waiting.
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    void Begin(Job job) {
        if (job.control->cancelled) return;
        // A download from a file address skips this branch and is refused below, since saving is
        // done for http(s) alone.
        if (IsFileAddress(job.order.url) && job.order.saveTo.empty()) {
            auto outcome = ReadFile(job);
            Decode(outcome, job.order.decoding);
            Complete(job, std::move(outcome));
            return;
        }
        TransferOutcome refused;
        if (!IsHttpAddress(job.order.url)) {
            refused.error =
                job.order.saveTo.empty()
                    ? "Unsupported address: expected http://, https:// or file://"
                    : "Unsupported address for a download: expected http:// or https://";
            Complete(job, std::move(refused));
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::move(job);
        // On failure the transfer has not entered `active`, so it is completed here and freed on
        // return, which also gives back its ticket.
        if (!Configure(*transfer) || curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) {
            refused.error = transfer->job.order.saveTo.empty() || transfer->file.is_open()
                                ? "Cannot start the transfer"
                                : "Cannot write file " + transfer->job.order.saveTo.string();
            Complete(transfer->job, std::move(refused));
            return;
        }
        active.push_back(std::move(transfer));
    }

    void DropCancelled() {
        // Erasing an entry destroys its transfer, so the handle must leave the multi handle before
        // true is returned. No completion is called.
        std::erase_if(active, [this](const std::unique_ptr<Transfer>& transfer) {
            if (!transfer->job.control->cancelled) return false;
            CountTraffic(transfer->easy);
            curl_multi_remove_handle(multi, transfer->easy);
            return true;
        });
    }

    void CollectFinished() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            // The message dies with the handle's removal: copy what we need first.
            CURL* easy = message->easy_handle;
            const CURLcode code = message->data.result;
            auto it = std::find_if(active.begin(), active.end(),
                                   [easy](const auto& transfer) { return transfer->easy == easy; });
            if (it == active.end()) continue;
            // Taken out of `active` but kept alive to the end of this pass, so the ticket is
            // returned after the completion has run.
            auto transfer = std::move(*it);
            active.erase(it);
            curl_multi_remove_handle(multi, easy);
            auto outcome = Finish(*transfer, code);
            Decode(outcome, transfer->job.order.decoding);
            Complete(transfer->job, std::move(outcome));
        }
    }
};

WebWorker& WebWorker::Instance() {
    static WebWorker worker;
    return worker;
}

WebWorker::WebWorker() {
    // Completions are posted to the main-thread queue until the worker stops,
    // so the queue must be made first and therefore outlive the worker.
    MainThreadQueue::Instance();
    _impl = std::make_unique<Impl>();
}

// Defined here because destroying `_impl` needs the complete Impl type.
WebWorker::~WebWorker() = default;

void WebWorker::Start(TransferOrder order, std::shared_ptr<TransferControl> control,
                      Completion done) {
    {
        std::lock_guard lock(_impl->mutex);
        // The ticket is taken before Start() returns, so a WaitUntilIdle() that follows already
        // counts this job.
        _impl->incoming.push_back(
            {std::move(order), std::move(control), std::move(done), BusyTicket(_impl->busy)});
    }
    curl_multi_wakeup(_impl->multi);
}

// Returns without waiting for the worker. The wakeup lets it drop the transfer at once, where a
// quiet connection could otherwise leave it in the poll for up to a second.
void WebWorker::Cancel(TransferControl& control) {
    control.cancelled = true;
    curl_multi_wakeup(_impl->multi);
}

// Returns false if the timeout passes first. Idle means that the completions have run or were
// skipped; what they posted to the main-thread queue may still be waiting there.
bool WebWorker::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_impl->busy.mutex);
    return _impl->busy.idle.wait_for(lock, timeout, [this] { return _impl->busy.count == 0; });
}

}  // namespace engine
