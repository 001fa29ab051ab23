/*
 * Runs the built executable as a child process and checks its serve, push and events commands by
 * what they print, their exit status and what HTTP clients see. Each test starts `serve` on port 0
 * and reads the port it got from its first output line, so nothing can connect before that line is
 * read. The push and events commands get that port and the same data folder, where the HTTP
 * clients also find the API key. SIGTERM comes last, and the service must then exit with status 0.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include <httplib.h>

#include "tests/support/child_process.h"
#include "tests/support/patience.h"
#include "tests/support/temp_dir.h"

namespace {

// The executable as a child process with its standard output readable.
class Child : public testing_support::ChildProcess {
  public:
    explicit Child(std::vector<std::string> arguments)
        : ChildProcess(WithExecutable(std::move(arguments))) {}

  private:
    // Static because it runs before the base class is constructed. It puts the executable's path
    // first, so that tests name only the command and its options.
    static std::vector<std::string> WithExecutable(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), QUILLORA_BACKEND_EXE);
        return arguments;
    }
};

TEST(CommandLine, ServePushAndEvents) {
    testing_support::TempDir dir;
    std::string data = (dir.Path() / "data").string();
    Child serve({"serve", "--data", data, "--port", "0"});
    std::string port = serve.ReadLine();
    ASSERT_FALSE(port.empty());
    httplib::Client client("127.0.0.1", std::stoi(port));

    auto registered = client.Post("/fcm.googleapis.com/v1/devices:register",
                                  R"({"platform":"other"})", "application/json");
    ASSERT_TRUE(registered);
    std::string token = nlohmann::json::parse(registered->body)["token"];
    std::promise<std::string> received;
    // The push below does not wait for this stream to open, so the message may be sent before or
    // after the reader connects and has to arrive either way.
    std::thread reader([&] {
        httplib::Client stream("127.0.0.1", std::stoi(port));
        std::string buffer;
        stream.Get("/fcm.googleapis.com/v1/devices/" + token + ":stream", [&](const char* bytes,
                                                                              std::size_t size) {
            buffer.append(bytes, size);
            auto at = buffer.find("data: ");
            if (at == std::string::npos || buffer.find("\n\n", at) == std::string::npos) {
                return true;
            }
            // Takes the text between "data: " (six characters) and the blank line that ends the
            // event, leaving out whatever the stream sent before it.
            received.set_value(buffer.substr(at + 6, buffer.find("\n\n", at) - at - 6));
            return false;
        });
    });
    Child push({"push", "--data", data, "--port", port, "--token", token, "albumid=a1", "n=2"});
    // A search with rfind from position 0 can match only at the start, so this tests for a prefix;
    // the message's own ID follows it.
    EXPECT_EQ(push.ReadLine().rfind("projects/quillora/messages/", 0), 0u);
    EXPECT_EQ(push.Wait(), 0);
    auto message = received.get_future();
    ASSERT_EQ(message.wait_for(testing_support::Patience), std::future_status::ready);
    // Arguments of the form key=value arrive as strings: n=2 becomes "2", not a number.
    EXPECT_EQ(nlohmann::json::parse(message.get())["data"],
              nlohmann::json({{"albumid", "a1"}, {"n", "2"}}));
    reader.join();

    // The service has written this file by the time it prints its port, so it can be read without
    // waiting.
    std::ifstream keyFile(dir.Path() / "data" / "api-key");
    std::string apiKey;
    std::getline(keyFile, apiKey);
    // The API key also serves as the api_secret. The reply is not looked at here, as the events
    // command below shows whether the event was stored.
    client.Post("/mp/collect?firebase_app_id=x&api_secret=" + apiKey,
                R"({"app_instance_id":"i1","events":[{"name":"share","params":{"item_id":"a1"}}]})",
                "application/json");
    Child events({"events", "--data", data, "--port", port});
    std::string line = events.ReadLine();
    // Searched for and not compared whole, because the line has more text before the instance ID.
    EXPECT_NE(line.find(" i1 share {\"item_id\":\"a1\"}"), std::string::npos) << line;
    EXPECT_EQ(events.Wait(), 0);

    // A push to a token that no device registered must end with status 1, so that scripts can tell
    // it from a sent one.
    Child unknownToken({"push", "--data", data, "--port", port, "--token", "nobody", "k=v"});
    EXPECT_EQ(unknownToken.Wait(), 1);

    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.Wait(), 0);
}

// A node of 100,000 children reads back whole and in key order, and the
// service stops on SIGTERM even while such a read is under way.
TEST(CommandLine, WideNodesReadAndSigtermStopsDuringOne) {
    testing_support::TempDir dir;
    std::string data = (dir.Path() / "data").string();
    Child serve({"serve", "--data", data, "--port", "0"});
    int port = std::stoi(serve.ReadLine());
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(testing_support::PatienceSeconds, 0);
    std::ifstream keyFile(dir.Path() / "data" / "api-key");
    std::string apiKey;
    std::getline(keyFile, apiKey);
    auto signUp =
        client.Post("/identitytoolkit.googleapis.com/v1/accounts:signUp?key=" + apiKey,
                    R"({"email":"ann@example.test","password":"secret1"})", "application/json");
    ASSERT_TRUE(signUp);
    std::string auth = "?auth=" + nlohmann::json::parse(signUp->body)["idToken"].get<std::string>();
    constexpr int kChildren = 100000;
    nlohmann::json children = nlohmann::json::object();
    // Sent as one PATCH body, so all 100,000 children are written by a single request.
    for (int i = 0; i < kChildren; ++i) children["c" + std::to_string(i)] = i;
    auto written = client.Patch("/albums/wide.json" + auth, children.dump(), "application/json");
    ASSERT_TRUE(written);
    ASSERT_EQ(written->status, 200);
    auto read = client.Get("/albums/wide.json");
    ASSERT_TRUE(read);
    auto tree = nlohmann::json::parse(read->body);
    EXPECT_EQ(tree, children);
    // Comparing parsed objects says nothing about order, as the parser sorts the keys itself. The
    // order is therefore checked on the raw text: the first 15 characters hold c0 and c1.
    EXPECT_EQ(read->body.substr(0, 15), R"({"c0":0,"c1":1,)");

    // The reader's result is ignored, since stopping the service may cut its reply short; only the
    // exit status below counts.
    std::thread reading([port] {
        httplib::Client reader("127.0.0.1", port);
        reader.Get("/albums/wide.json");
    });
    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.Wait(), 0);
    reading.join();
}

}  // namespace
