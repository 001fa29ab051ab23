#pragma once
// A server-sent event stream held open on a thread of its own: the one
// transfer that outlives any request (the engine's web worker hands bodies
// over only once they have ended). It reconnects after a drop, waiting
// longer each time up to half a minute, until it is destroyed or the
// server says the stream does not exist (404).
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace backend {

class EventStream {
  public:
    // Runs on the stream's thread with the data of each event.
    using EventCallback = std::function<void(const std::string& data)>;

    // `onGone` runs on the stream's thread when the server answers 404; the
    // stream then stops trying.
    EventStream(std::string url, EventCallback onEvent, std::function<void()> onGone);
    // Aborts the transfer and joins the thread; no callback runs after it.
    ~EventStream();
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    // Our events are a few hundred bytes; a line or an event without an end
    // must not grow until memory runs out.
    static constexpr std::size_t MaxEventBytes = 1 << 20;

    // Feeds received bytes to the parser: "data:" lines make up an event,
    // an empty line ends it. False once a line or an event outgrows
    // MaxEventBytes: the connection is then dropped. Public for the parser's
    // own tests.
    struct Parser {
        std::string line;
        std::string data;
        bool hasData = false;
        [[nodiscard]] bool Feed(const char* bytes, std::size_t size, const EventCallback& onEvent);
    };

  private:
    void Run();
    // One connection, until it drops or the stream stops; the HTTP status (0: no answer).
    long Connect();
    bool Stopping();

    std::string _url;
    EventCallback _onEvent;
    std::function<void()> _onGone;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace backend
