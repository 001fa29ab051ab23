/*
 * Keeps one server-sent event stream open on a background thread and hands the data of each event
 * to a callback. Run repeats Connect, which blocks in a single curl transfer; curl gives received
 * bytes to OnBody, which feeds the parser, and the parser calls the event callback. The flag
 * _stopping, guarded by _mutex, ends both a running transfer and the wait between attempts. Parser
 * state belongs to one connection, so an event cut off by a drop is discarded, not joined to the
 * bytes of the next connection.
 */
#include "platform/backend/rest/event_stream.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

#include "platform/engine/web_traffic.h"

namespace backend {
namespace {

struct Connection {
    EventStream::Parser parser;
    const EventStream::EventCallback* onEvent;
    std::function<bool()> stopping;
};

std::size_t OnBody(char* bytes, std::size_t size, std::size_t count, void* user) {
    auto& connection = *static_cast<Connection*>(user);
    // Returning fewer bytes than curl offered makes it end the transfer with a write error, which
    // is how a stop or an oversized event closes the connection.
    if (connection.stopping()) return 0;
    if (!connection.parser.Feed(bytes, size * count, *connection.onEvent)) return 0;
    return size * count;
}

// Curl calls this even while no data arrives, so a stop is noticed on an idle stream where OnBody
// would not run. Nonzero aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Connection*>(user)->stopping() ? 1 : 0;
}

}  // namespace

// Bytes may be split anywhere, so an unfinished line and event wait in the members for the next
// call. "data: a", "data: b" and an empty line give one event, "a\nb".
bool EventStream::Parser::Feed(const char* bytes, std::size_t size, const EventCallback& onEvent) {
    for (std::size_t i = 0; i < size; ++i) {
        char c = bytes[i];
        if (c != '\n') {
            if (line.size() == MaxEventBytes) return false;
            line += c;
            continue;
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) {
            // A block without a "data:" line, such as a keep-alive comment, triggers no callback.
            // hasData is separate from data because a bare "data:" is an event with empty text.
            if (hasData) onEvent(data);
            data.clear();
            hasData = false;
        } else if (line.rfind("data:", 0) == 0) {
            std::string_view value = std::string_view(line).substr(5);
            if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            if (data.size() + value.size() + 1 > MaxEventBytes) return false;
            if (hasData) data += '\n';
            data.append(value);
            hasData = true;
        }
        line.clear();
    }
    return true;
}

EventStream::EventStream(std::string url, EventCallback onEvent, std::function<void()> onGone)
    : _url(std::move(url)), _onEvent(std::move(onEvent)), _onGone(std::move(onGone)) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _thread = std::thread([this] { Run(); });
}

EventStream::~EventStream() {
    {
        // Setting the flag under the mutex keeps Run from missing the wake between testing it and
        // going to sleep.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _thread.join();
    curl_global_cleanup();
}

bool EventStream::Stopping() {
    std::lock_guard lock(_mutex);
    return _stopping;
}

void EventStream::Run() {
    std::chrono::seconds pause{1};
    while (!Stopping()) {
        long status = Connect();
        if (status == 404) {
            if (!Stopping()) _onGone();
            return;
        }
        // Failed attempts wait 1, 2, 4, 8, 16 and then 30 seconds. An accepted connection starts
        // the series again at 1.
        if (status >= 200 && status < 300) pause = std::chrono::seconds{1};
        std::unique_lock lock(_mutex);
        _wake.wait_for(lock, pause, [this] { return _stopping; });
        pause = std::min(pause * 2, std::chrono::seconds{30});
    }
}

long EventStream::Connect() {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) return 0;
    Connection connection{{}, &_onEvent, [this] { return Stopping(); }};
    curl_slist* headers = curl_slist_append(nullptr, "Accept: text/event-stream");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(headers,
                                                                           curl_slist_free_all);
    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, _url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    // A connection that went silent (a dead peer sends no reset) is dropped
    // and opened anew; our service sends a keep-alive every few seconds.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 90L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &connection);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &connection);
    // The result is not needed: a stream that was accepted and later dropped still reports its 2xx
    // status below, and a failed connect leaves 0.
    curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    long requestHeaders = 0;
    long responseHeaders = 0;
    curl_off_t bodyDown = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestHeaders);
    curl_easy_getinfo(c, CURLINFO_HEADER_SIZE, &responseHeaders);
    curl_easy_getinfo(c, CURLINFO_SIZE_DOWNLOAD_T, &bodyDown);
    engine::WebTraffic::Add(static_cast<std::uint64_t>(requestHeaders),
                            static_cast<std::uint64_t>(responseHeaders + bodyDown));
    return status;
}

}  // namespace backend
