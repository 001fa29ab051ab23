/*
 * Sends the service requests that are extreme, unfinished or badly timed, and checks that it goes
 * on answering and can still stop. Each test starts its own service and reaches it over loopback,
 * with an HTTP client for whole requests and a raw socket where a request must stay incomplete or
 * a stream unread. In the first two tests an ordinary read of the user's own node, made after the
 * bad input, shows that the service still works. The last one stops the service while clients are
 * still sending.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

// What anyone can send: no credentials, or only the public key.
TEST(HostileRequests, DeeplyNestedBodiesAreRefusedAndTheServiceGoesOn) {
    RunningService service;
    auto ann = service.SignUp("ann@example.test");
    std::string key = "?key=" + service.Service().ApiKey();
    // The brackets balance, so this is well-formed JSON and its depth is what has to be refused.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    const std::string nestedInObject =
        R"({"dynamicLinkInfo":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    struct Case {
        const char* method;
        std::string path;
        // A reference, to spare a copy of some 200,000 bytes per case; both strings are declared
        // before the table and outlive it.
        const std::string& body;
    };
    const Case cases[] = {
        {"PUT", "/x.json", nested},
        {"PATCH", "/x.json", nested},
        {"POST", "/x.json", nested},
        {"PUT", "/users/" + ann.uid + ".json?auth=" + ann.idToken, nested},
        {"POST", "/firebasedynamiclinks.googleapis.com/v1/shortLinks" + key, nestedInObject},
        {"POST", "/identitytoolkit.googleapis.com/v1/accounts:signUp" + key, nestedInObject},
    };
    for (const auto& c : cases) {
        auto& http = service.Http();
        auto result = std::string(c.method) == "PUT" ? http.Put(c.path, c.body, "application/json")
                      : std::string(c.method) == "PATCH"
                          ? http.Patch(c.path, c.body, "application/json")
                          : http.Post(c.path, c.body, "application/json");
        // An empty result means that no reply came at all, as when the connection breaks, so it is
        // checked before the status is read.
        ASSERT_TRUE(result) << c.method << " " << c.path;
        EXPECT_EQ(result->status, 400) << c.method << " " << c.path;
        // Parsing that recursed once per bracket could exhaust the stack and end the process, so
        // each case is followed by a normal read.
        auto next = http.Get("/users/" + ann.uid + ".json?auth=" + ann.idToken);
        ASSERT_TRUE(next) << "no reply after " << c.method << " " << c.path;
        EXPECT_EQ(next->status, 200);
    }
    // The bound sits far above what the tree stores: 29 levels below a user still write.
    std::string deepest = std::string(28, '[') + "1" + std::string(28, ']');
    // The node d is one level below the user and the 28 arrays around the number add 28, which
    // gives the 29.
    auto stored = service.Http().Put("/users/" + ann.uid + "/d.json?auth=" + ann.idToken, deepest,
                                     "application/json");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->status, 200);
}

// A connection that has sent the start of a request and stops there.
class StalledConnection {
  public:
    StalledConnection(int port, const std::string& start) {
        _fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // True only when the connection was made and the whole start was sent. MSG_NOSIGNAL turns
        // a send on a closed connection into an error; without it SIGPIPE could end the test
        // process.
        _connected = ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                     ::send(_fd, start.data(), start.size(), MSG_NOSIGNAL) ==
                         static_cast<ssize_t>(start.size());
    }
    ~StalledConnection() { ::close(_fd); }
    // The object owns its descriptor, and a copy would close it a second time.
    StalledConnection(const StalledConnection&) = delete;
    StalledConnection& operator=(const StalledConnection&) = delete;
    bool Connected() const { return _connected; }
    // Reads until `text` has come; false when the connection ends first.
    bool Receives(std::string_view text) {
        // The text may be split between two reads, so everything received is kept and searched
        // again. Bytes that come after the text in the same read are dropped.
        std::string got;
        char buffer[4096];
        while (got.find(text) == std::string::npos) {
            auto size = ::recv(_fd, buffer, sizeof buffer, 0);
            if (size <= 0) return false;
            got.append(buffer, static_cast<std::size_t>(size));
        }
        return true;
    }

  private:
    int _fd = -1;
    bool _connected = false;
};

TEST(HostileRequests, SlowClientsLeaveRoomForHonestOnes) {
    RunningService service;
    // The header promises 1000 bytes of body but only the three of "[1," follow, so the request
    // stays unfinished.
    auto ann = service.SignUp("ann@example.test");
    const std::string slowBody = "PUT /users/" + ann.uid + "/x.json?auth=" + ann.idToken +
                                 " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\n[1,";
    // Holds the connections open until the test ends. They sit behind pointers because a
    // StalledConnection can be neither copied nor moved.
    std::vector<std::unique_ptr<StalledConnection>> stalled;
    // Every push stream the service allows, never read.
    for (int i = 0; i < 64; ++i) {
        std::string token = service.PostJson("/fcm.googleapis.com/v1/devices:register",
                                             {{"platform", "android"}})["token"];
        stalled.push_back(std::make_unique<StalledConnection>(
            service.Service().Port(),
            "GET /fcm.googleapis.com/v1/devices/" + token + ":stream HTTP/1.1\r\nHost: x\r\n\r\n"));
        // Waiting for the opening text makes sure the service has this stream running before the
        // next is asked for.
        ASSERT_TRUE(stalled.back()->Receives(": open"));
    }
    // Even turns stall in the body and odd ones after the first letter of the request line, 100 of
    // each, on top of the 64 streams.
    for (int i = 0; i < 200; ++i) {
        stalled.push_back(std::make_unique<StalledConnection>(service.Service().Port(),
                                                              i % 2 ? std::string("G") : slowBody));
        ASSERT_TRUE(stalled.back()->Connected());
    }
    // Each of these would have held a request thread for as long as it lasted.
    for (int i = 0; i < 40; ++i) {
        auto reply = service.Http().Get("/users/" + ann.uid + ".json?auth=" + ann.idToken);
        ASSERT_TRUE(reply) << "request " << i;
        EXPECT_EQ(reply->status, 200);
    }
    // A service stopping does not wait for them either.
    service.Restart();
    // The token from before the restart must still be accepted, and the stalled connections are
    // still open on this side.
    EXPECT_EQ(service.Http().Get("/users/" + ann.uid + ".json?auth=" + ann.idToken)->status, 200);
}

// Requests keep arriving while the service stops: none may outlive it.
TEST(HostileRequests, StoppingDuringAStreamOfRequests) {
    RunningService service;
    int port = service.Service().Port();
    // Shared by all client threads and the test thread, hence atomic. Replies are counted whatever
    // their status; requests that fail are not.
    std::atomic<int> answered{0};
    std::atomic<bool> stopped{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            while (!stopped) {
                if (client.Get("/albums/a1.json")) ++answered;
            }
        });
    }
    while (answered < 200) std::this_thread::yield();
    // Reached only after 200 replies, so the clients are in full flow. The flag is set after Stop
    // returns, which keeps requests coming throughout the shutdown.
    service.Service().Stop();
    stopped = true;
    for (auto& client : clients) client.join();
    EXPECT_FALSE(service.Service().IsRunning());
}

}  // namespace
