/*
 * Connects libmicrohttpd's event loops to handlers written for httplib's types. OnRequest builds
 * an Exchange, queues its body and hands it to a pool; Run calls the handler and marks the answer,
 * and the event loop then queues the reply. A connection with nothing to do is suspended until the
 * handler's side resumes it. One mutex guards the hand-over state of the exchanges, while
 * `_running` and `_suspended` tell Stop when the daemon may go. Bind must succeed before Start.
 */
#include "server/http_server.h"

#include <fcntl.h>
#include <microhttpd.h>
#include <netdb.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <deque>

#include "protocol/percent_encoding.h"
#include "server/form_fields.h"
#include "server/http_replies.h"
#include "server/request_body.h"
#include "server/worker_pool.h"

namespace server {
namespace {

// A body waits for its handler in at most this much memory, a stream's next
// bytes for the socket in at most this much; the client waits meanwhile.
constexpr std::size_t kBodyBuffer = 1 << 20;
// Checked before a write is appended, so one write may pass it: 200 KiB waiting plus a write of
// 100 KiB gives 300 KiB.
constexpr std::size_t kStreamBuffer = 256 << 10;
// Idle and slow connections cost a socket and a small buffer each: these bound
// how many there can be, overall and from one address.
constexpr unsigned kMaxConnections = 10000;
constexpr unsigned kMaxConnectionsPerAddress = 2000;
// The library does not time out a suspended connection, so a slow handler or a quiet stream is not
// cut off by this.
constexpr unsigned kIdleSeconds = 30;

// Counts the cores this process may run on, not the machine's: 16 allowed cores give 4 loops, 1
// gives 1, and a failed query gives 2.
unsigned EventLoops() {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 2;
    return static_cast<unsigned>(std::clamp(cores, 1, 4));
}

// Each connection is a descriptor; the usual soft limit of 1024 is far below
// what the service holds, and the hard limit is ours to take.
unsigned RaiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Read back because setrlimit may have failed; the caller sizes its connection limit by
        // what is really in force.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The cap keeps an unlimited value within an unsigned.
    return static_cast<unsigned>(std::min<rlim_t>(limit.rlim_cur, 1 << 30));
}

struct Range {
    std::uint64_t first = 0;
    std::uint64_t length = 0;
};

// One "bytes=" range of a body of `size` bytes: nullopt when the header asks for
// none we serve (absent, malformed, several), an empty range when it cannot be met.
std::optional<Range> RequestedRange(const std::string& header, std::uint64_t size) {
    constexpr std::string_view kUnit = "bytes=";
    if (header.compare(0, kUnit.size(), kUnit) != 0) return std::nullopt;
    // For a body of 1000 bytes, "200-" gives first 200 and length 800, "900-2000" gives 900 and
    // 100, "-300" gives 700 and 300, and "1000-" gives an empty range.
    std::string_view asked = std::string_view(header).substr(kUnit.size());
    auto dash = asked.find('-');
    if (dash == std::string_view::npos || asked.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    // A number past 64 bits reads as the largest one: "to the end" all the same.
    auto number = [](std::string_view digits) -> std::optional<std::uint64_t> {
        if (digits.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            unsigned digit = static_cast<unsigned>(c - '0');
            // The test comes before the multiplication, so nothing wraps; once the value is at the
            // maximum, further digits leave it there.
            value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
        }
        return value;
    };
    auto first = number(asked.substr(0, dash));
    auto last = number(asked.substr(dash + 1));
    // `number` returns nothing for both empty and malformed text. Only an empty first part makes
    // this a suffix range; "x-5" is ignored.
    if (!first) {
        if (!last || asked.substr(0, dash).size() != 0) return std::nullopt;
        // A suffix longer than the body means the whole body, and "-0" gives length 0, which Run
        // answers with 416.
        std::uint64_t length = std::min(*last, size);
        return Range{size - length, length};
    }
    // Text after the dash that is no number makes the header malformed, unlike an open end.
    if (!last && dash + 1 != asked.size()) return std::nullopt;
    if (last && *last < *first) return std::nullopt;
    // This also covers an empty body, so `size - 1` below cannot wrap.
    if (*first >= size) return Range{};
    std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
    return Range{*first, end - *first + 1};
}

}  // namespace

// One request and its answer, shared by the library's request pointer, the response's callback and
// the pool's job. Whichever lets go last frees it, so a handler can finish after its client has
// gone.
struct HttpServer::Exchange {
    HttpServer* server = nullptr;
    MHD_Connection* connection = nullptr;
    httplib::Request req;
    httplib::Response res;
    // Points into the server's route list, which may move its elements when a route is added.
    const HttpRoutes::ReadingHandler* handler = nullptr;
    Range range;          // of a sized body
    std::string pending;  // a sized body's bytes read ahead of the socket

    // The rest is guarded by the server's mutex.
    std::condition_variable wake;
    std::deque<std::string> body;
    // The sum of the sizes in `body`; the two change together.
    std::size_t bodyQueued = 0;
    std::uint64_t bodyDropped = 0;
    bool bodyEnded = false;
    bool started = false;   // the handler was handed to a thread
    bool answered = false;  // the handler returned and `res` is final
    bool closed = false;    // the connection ended
    // Set by Suspend and cleared by Resume, so that each suspension is resumed once.
    bool suspended = false;
    std::string out;  // a stream's bytes on their way to the socket
    bool outEnded = false;
    bool outFailed = false;
};

using ExchangeRef = std::shared_ptr<HttpServer::Exchange>;

// The functions the library calls. It carries the exchange as a void pointer to a heap-allocated
// shared pointer; OnCompleted deletes the request's and Release the response's.
struct Callbacks {
    static const ExchangeRef& ref(void* holder) { return *static_cast<ExchangeRef*>(holder); }
    static HttpServer::Exchange& Of(void* holder) { return *ref(holder); }

    // Escapes are decoded by us, so that a malformed one is an error rather than a guess.
    static size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

    static MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
        static_cast<httplib::Request*>(cls)->headers.emplace(key, value ? value : "");
        return MHD_YES;
    }

    // Puts the split query together again for ParseFormFields, escapes untouched. An argument
    // without a value keeps its form: "a=1" and then "b" give "a=1&b".
    static MHD_Result CollectQuery(void* cls, MHD_ValueKind, const char* key, const char* value) {
        auto& query = *static_cast<std::string*>(cls);
        if (!query.empty()) query += '&';
        query += key;
        if (value) query += std::string("=") + value;
        return MHD_YES;
    }

    // Call with the mutex held, from a callback of this connection. Resume takes the same mutex,
    // so it cannot see the flag before the connection is really suspended.
    static void Suspend(HttpServer& server, HttpServer::Exchange& exchange) {
        exchange.suspended = true;
        ++server._suspended;
        MHD_suspend_connection(exchange.connection);
    }

    // Turns the finished answer into one of three responses: a stream of unknown size, a sized
    // body read on demand, or a copied buffer. The first two take their own share of the exchange,
    // since the library calls back for bytes after this returns.
    static MHD_Result Queue(HttpServer::Exchange& exchange, const ExchangeRef& ref) {
        auto& res = exchange.res;
        MHD_Response* response = nullptr;
        if (res.content_provider_ && res.is_chunked_content_provider_) {
            response = MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 << 10, StreamOut,
                                                         new ExchangeRef(ref), Release);
        } else if (res.content_provider_) {
            response = MHD_create_response_from_callback(exchange.range.length, 64 << 10, SizedOut,
                                                         new ExchangeRef(ref), Release);
        } else {
            response = MHD_create_response_from_buffer(res.body.size(), res.body.data(),
                                                       MHD_RESPMEM_MUST_COPY);
        }
        if (!response) return MHD_NO;
        for (const auto& [name, value] : res.headers) {
            // The library writes this header itself from the response's size; a second one could
            // contradict it.
            if (strcasecmp(name.c_str(), "Content-Length") == 0) continue;
            MHD_add_response_header(response, name.c_str(), value.c_str());
        }
        auto queued =
            MHD_queue_response(exchange.connection, static_cast<unsigned>(res.status), response);
        // Gives up only this function's reference; a queued response is kept by the library until
        // it is sent.
        MHD_destroy_response(response);
        return queued;
    }

    static MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url,
                                const char* method, const char* version, const char* upload,
                                size_t* uploadSize, void** holder) {
        auto& server = *static_cast<HttpServer*>(cls);
        // The library calls once with the headers alone, then for each piece of the body, then
        // with size 0. The first call only prepares the exchange; a request that is refused here
        // gets its reply after its body has been taken in.
        if (!*holder) {
            auto ref = std::make_shared<HttpServer::Exchange>();
            *holder = new ExchangeRef(ref);
            auto& exchange = *ref;
            exchange.server = &server;
            exchange.connection = connection;
            auto& req = exchange.req;
            req.method = method;
            req.version = version;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &req);
            std::string query;
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectQuery, &query);
            for (auto& [name, value] : ParseFormFields(query)) req.params.emplace(name, value);
            auto path = protocol::PercentDecode(url);
            bool stopping = false;
            {
                std::lock_guard lock(server._mutex);
                stopping = server._stopping;
            }
            // The path must be in place before Find, whose matches refer to it.
            if (path) req.path = std::move(*path);
            exchange.handler = path && !stopping ? server._routes.Find(req) : nullptr;
            if (!exchange.handler) {
                ReplyPlainError(exchange.res, stopping ? 503 : !path ? 400 : 404);
                exchange.answered = true;
            }
            return MHD_YES;
        }
        auto& exchange = Of(*holder);
        std::unique_lock lock(server._mutex);
        if (*uploadSize > 0) {
            std::size_t size = *uploadSize;
            *uploadSize = 0;
            // Nobody will read these bytes. Taking them in lets the client finish and receive its
            // reply, up to a total past which the connection is closed.
            if (exchange.answered || server._stopping) {
                exchange.bodyDropped += size;
                return exchange.bodyDropped <= kMostDroppedBytes ? MHD_YES : MHD_NO;
            }
            // Copied, because the library's buffer is only valid during this call.
            exchange.body.emplace_back(upload, size);
            exchange.bodyQueued += size;
            exchange.wake.notify_all();
            if (exchange.bodyQueued >= kBodyBuffer) {
                // Too long to wait for: the handler reads the rest as it comes, on a
                // thread of its own kind so that slow uploads never hold up other requests.
                if (!exchange.started) server.Start(ref(*holder), *server._streamers);
                Suspend(server, exchange);
            }
            return MHD_YES;
        }
        // Size 0 means the body is complete, but the library also calls this way again after a
        // resume, so everything from here on must bear repeating.
        exchange.bodyEnded = true;
        exchange.wake.notify_all();
        // A body that stayed under the buffer's limit starts its handler only now, so a request
        // thread does not wait for a slow client.
        if (!exchange.answered && !exchange.started) {
            // Once Stop waits, nothing new may start: it would outlive the event loops.
            if (server._stopping) {
                ReplyPlainError(exchange.res, 503);
                exchange.answered = true;
            } else {
                server.Start(ref(*holder), *server._workers);
            }
        }
        // ReadBody can resume the connection while it drains the queue, before there is an answer;
        // the call then ends here and suspends again.
        if (!exchange.answered) {
            Suspend(server, exchange);
            return MHD_YES;
        }
        // `answered` was seen under the mutex, so the status, headers and body are final and can
        // be read without it.
        lock.unlock();
        return Queue(exchange, ref(*holder));
    }

    // Ends the library's share. `closed` wakes a ReadBody or Pump still waiting on this client,
    // whose own share keeps the exchange alive until Finish.
    static void OnCompleted(void* cls, MHD_Connection*, void** holder, MHD_RequestTerminationCode) {
        if (!*holder) return;
        auto* ref = static_cast<ExchangeRef*>(*holder);
        *holder = nullptr;
        {
            std::lock_guard lock(static_cast<HttpServer*>(cls)->_mutex);
            (*ref)->closed = true;
            (*ref)->wake.notify_all();
        }
        delete ref;
    }

    // Runs on the event loop and passes on what Pump has put in `out`. The position is not needed,
    // as the bytes leave in order.
    static ssize_t StreamOut(void* cls, uint64_t, char* buffer, size_t max) {
        auto& exchange = Of(cls);
        auto& server = *exchange.server;
        std::lock_guard lock(server._mutex);
        // Waiting bytes go before the end is looked at, or the last ones written would be lost.
        if (!exchange.out.empty()) {
            std::size_t size = std::min(max, exchange.out.size());
            std::memcpy(buffer, exchange.out.data(), size);
            exchange.out.erase(0, size);
            exchange.wake.notify_all();
            return static_cast<ssize_t>(size);
        }
        if (exchange.outEnded) {
            return exchange.outFailed ? MHD_CONTENT_READER_END_WITH_ERROR
                                      : MHD_CONTENT_READER_END_OF_STREAM;
        }
        // Suspending now could keep Stop waiting for `_suspended` to reach 0.
        if (server._stopping) return MHD_CONTENT_READER_END_WITH_ERROR;
        // Returning 0 is only right together with the suspension; otherwise the library would keep
        // asking. Pump's next write or Finish resumes.
        Suspend(server, exchange);
        return 0;
    }

    // Calls the provider on the event loop itself. A provider may write more than `max`: of 100000
    // bytes with room for 65536, the other 34464 stay in `pending` for the next call.
    static ssize_t SizedOut(void* cls, uint64_t position, char* buffer, size_t max) {
        auto& exchange = Of(cls);
        if (exchange.pending.empty()) {
            httplib::DataSink sink;
            sink.write = [&exchange](const char* data, size_t size) {
                exchange.pending.append(data, size);
                return true;
            };
            sink.is_writable = [] { return true; };
            sink.done = [] {};
            // `pending` is empty here, so `position` counts every byte read so far and the
            // provider goes on exactly after them.
            std::uint64_t offset = exchange.range.first + position;
            std::uint64_t left = exchange.range.length - position;
            // Success without a byte counts as a failure, since the promised length could not be
            // reached.
            if (!exchange.res.content_provider_(offset, left, sink) || exchange.pending.empty()) {
                return MHD_CONTENT_READER_END_WITH_ERROR;
            }
        }
        std::size_t size = std::min(max, exchange.pending.size());
        std::memcpy(buffer, exchange.pending.data(), size);
        exchange.pending.erase(0, size);
        return static_cast<ssize_t>(size);
    }

    static void Release(void* cls) { delete static_cast<ExchangeRef*>(cls); }
};

HttpServer::HttpServer(std::size_t requestThreads, std::size_t streamThreads)
    : _requestThreads(requestThreads), _streamThreads(streamThreads) {}

// After Stop the socket is -1; one is left to close only when Bind was not followed by a running
// daemon.
HttpServer::~HttpServer() {
    Stop();
    if (_socket >= 0) ::close(_socket);
}

// Tries the first address the lookup returns and no other. On failure both the socket and the port
// are back at -1.
bool HttpServer::Bind(const std::string& host, int port, std::string* error) {
    auto fail = [&] {
        if (error) *error = "cannot listen on " + host + ":" + std::to_string(port);
        if (_socket >= 0) ::close(_socket);
        _socket = -1;
        _port = -1;
        return false;
    };
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return fail();
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> addresses(found, freeaddrinfo);
    // Non-blocking because several event loops accept from this one socket: a loop that finds the
    // connection already taken must not hang.
    _socket = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                       found->ai_protocol);
    if (_socket < 0) return fail();
    int yes = 1;
    ::setsockopt(_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (::bind(_socket, found->ai_addr, found->ai_addrlen) != 0 || ::listen(_socket, 4096) != 0) {
        return fail();
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    // Asks for the port really bound, which differs from `port` when that was 0.
    if (::getsockname(_socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) return fail();
    _port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                              : reinterpret_cast<sockaddr_in&>(bound).sin_port);
    return true;
}

bool HttpServer::Start(std::string* error) {
    if (_socket < 0) {
        if (error) *error = "the listening socket failed";
        return false;
    }
    unsigned descriptors = RaiseDescriptorLimit();
    // Leaves 256 descriptors for files, databases and the like: a limit of 1024 allows 768
    // connections, and one of 256 or less still allows 64.
    unsigned connections = std::min(kMaxConnections, descriptors > 256 ? descriptors - 256 : 64);
    {
        std::lock_guard lock(_mutex);
        _stopping = false;
    }
    // The pools must exist before the daemon, which can deliver a request at once.
    _workers = std::make_unique<WorkerPool>(_requestThreads);
    _streamers = std::make_unique<WorkerPool>(_streamThreads);
    // Suspend and Resume depend on the suspend flag. The options are variadic and the library
    // reads these numbers as unsigned ints, so the constants must keep that type.
    _daemon = MHD_start_daemon(
        MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_TURBO, 0, nullptr,
        nullptr, &Callbacks::OnRequest, this, MHD_OPTION_LISTEN_SOCKET, _socket,
        MHD_OPTION_THREAD_POOL_SIZE, EventLoops(), MHD_OPTION_CONNECTION_LIMIT, connections,
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, kMaxConnectionsPerAddress,
        MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_NOTIFY_COMPLETED,
        &Callbacks::OnCompleted, this, MHD_OPTION_UNESCAPE_CALLBACK, &Callbacks::KeepEscapes,
        nullptr, MHD_OPTION_END);
    if (!_daemon) {
        _workers.reset();
        _streamers.reset();
        if (error) *error = "the listening socket failed";
        return false;
    }
    return true;
}

void HttpServer::Stop() {
    if (!_daemon) return;
    {
        // Handlers waiting for a body, and streams, end now; then every
        // connection is back in its event loop, which may be stopped.
        std::unique_lock lock(_mutex);
        _stopping = true;
        // Each wait tests `_stopping` as well, so waking is enough to end it.
        for (auto* exchange : _running) exchange->wake.notify_all();
        _idle.wait(lock, [this] { return _running.empty() && _suspended == 0; });
    }
    // Comes before the pools are released: once the event loops are gone, no callback can enqueue
    // a job.
    MHD_stop_daemon(_daemon);
    _daemon = nullptr;
    _workers.reset();
    _streamers.reset();
    // The daemon closed the socket it was given.
    _socket = -1;
}

// Call with the lock held; does nothing when the connection is not suspended. The lock is released
// during the library's call, so guarded state may have changed on return.
void HttpServer::Resume(Exchange& exchange, std::unique_lock<std::mutex>& lock) {
    if (!exchange.suspended) return;
    exchange.suspended = false;
    lock.unlock();
    MHD_resume_connection(exchange.connection);
    lock.lock();
    // Counted down only after the library's call has returned, so Stop cannot end the daemon in
    // the middle of it.
    --_suspended;
    _idle.notify_all();
}

// Gives the handler its body piece by piece and returns true only when all of it came. `receive`
// runs without the mutex, so a slow one does not block other exchanges.
bool HttpServer::ReadBody(Exchange& exchange, const httplib::ContentReceiver& receive) {
    for (;;) {
        std::string chunk;
        {
            std::unique_lock lock(_mutex);
            exchange.wake.wait(lock, [&] {
                return !exchange.body.empty() || exchange.bodyEnded || exchange.closed || _stopping;
            });
            // Woken with nothing queued: either the body is complete, or the client left or the
            // server is stopping.
            if (exchange.body.empty()) return exchange.bodyEnded && !exchange.closed;
            if (_stopping) return false;
            chunk = std::move(exchange.body.front());
            exchange.body.pop_front();
            exchange.bodyQueued -= chunk.size();
            // Resuming at half, 512 KiB, rather than just below the limit spares a suspension for
            // every piece.
            if (exchange.bodyQueued <= kBodyBuffer / 2) Resume(exchange, lock);
        }
        if (!receive(chunk.data(), chunk.size())) return false;
    }
}

// Runs a stream's provider on a pool thread until it calls done or fails, filling `out` for
// StreamOut. Finish must follow, as it resumes a connection that is waiting to see the end.
void HttpServer::Pump(Exchange& exchange) {
    bool ended = false;
    std::size_t offset = 0;
    httplib::DataSink sink;
    sink.write = [&](const char* data, size_t size) {
        std::unique_lock lock(_mutex);
        exchange.wake.wait(lock, [&] {
            return exchange.out.size() < kStreamBuffer || exchange.closed || _stopping;
        });
        if (exchange.closed || _stopping) return false;
        exchange.out.append(data, size);
        offset += size;
        // StreamOut may have suspended for lack of bytes; now there are some.
        Resume(exchange, lock);
        return true;
    };
    sink.is_writable = [&] {
        std::lock_guard lock(_mutex);
        return !exchange.closed && !_stopping;
    };
    sink.done = [&] { ended = true; };
    bool ok = true;
    while (ok && !ended) ok = exchange.res.content_provider_(offset, 0, sink);
    // httplib passes this flag to the provider's resource releaser when the response is destroyed.
    exchange.res.content_provider_success_ = ok;
    std::unique_lock lock(_mutex);
    exchange.outEnded = true;
    exchange.outFailed = !ok;
}

// Runs the handler and settles the answer before the event loop may see it: range, default status,
// error body. Only then is `answered` set.
void HttpServer::Run(const std::shared_ptr<Exchange>& ref) {
    auto& exchange = *ref;
    auto& req = exchange.req;
    auto& res = exchange.res;
    httplib::ContentReader reader(
        [this, &exchange](httplib::ContentReceiver receive) { return ReadBody(exchange, receive); },
        [](httplib::MultipartContentHeader, httplib::ContentReceiver) { return false; });
    try {
        (*exchange.handler)(req, res, reader);
    } catch (...) {
        // Starts afresh, so nothing half-written by the handler reaches the client.
        res = httplib::Response();
        ReplyPlainError(res, 500);
    }
    bool sized = res.content_provider_ && !res.is_chunked_content_provider_;
    if (sized) {
        exchange.range = {0, res.content_length_};
        auto range = RequestedRange(req.get_header_value("Range"), res.content_length_);
        if (range && range->length == 0) {
            // Without its provider the response is sent by Queue from its plain body, which holds
            // the error.
            res.content_provider_ = nullptr;
            res.headers.erase("Content-Type");
            ReplyPlainError(res, 416);
            res.set_header("Content-Range", "bytes */" + std::to_string(res.content_length_));
        } else if (range && res.status == -1) {
            // Only for a status the handler left unset. With 1000 bytes, "bytes=200-299" gives
            // first 200, length 100 and "bytes 200-299/1000".
            exchange.range = *range;
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range->first) + "-" +
                                                std::to_string(range->first + range->length - 1) +
                                                "/" + std::to_string(res.content_length_));
        }
    }
    if (res.status == -1) res.status = 200;
    if (res.status >= 400 && res.body.empty() && !res.content_provider_) {
        ReplyPlainError(res, res.status);
    }
    bool streams = res.content_provider_ && res.is_chunked_content_provider_;
    {
        std::unique_lock lock(_mutex);
        exchange.answered = true;
        // What the handler left unread is dropped as it comes.
        exchange.body.clear();
        exchange.bodyQueued = 0;
        // The event loop calls OnRequest again, which now finds the answer and queues it.
        Resume(exchange, lock);
    }
    if (!streams) return Finish(exchange);
    // A stream can last long, so it moves to the stream pool and frees this thread. The exchange
    // stays in `_running` meanwhile, and the captured share keeps it alive.
    _streamers->Enqueue([this, ref] {
        Pump(*ref);
        Finish(*ref);
    });
}

void HttpServer::Start(const std::shared_ptr<Exchange>& ref, WorkerPool& pool) {
    ref->started = true;
    // Entered before the job is queued, so Stop also waits for jobs no thread has picked up. The
    // raw pointer is good until Finish, since the job holds a share.
    _running.insert(ref.get());
    pool.Enqueue([this, ref] { Run(ref); });
}

// The last step of each started exchange. Notifying under the mutex keeps Stop from going on, and
// the server from being destroyed, before this is done with `_idle`.
void HttpServer::Finish(Exchange& exchange) {
    std::unique_lock lock(_mutex);
    Resume(exchange, lock);
    _running.erase(&exchange);
    _idle.notify_all();
}

}  // namespace server
