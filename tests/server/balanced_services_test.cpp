// Real service processes behind haproxy, as a deployment runs them.
#include "tests/support/balanced_services.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "protocol/percent_encoding.h"
#include "tests/support/patience.h"
#include "tests/support/postgres_test.h"
#include "tests/support/temp_dir.h"

namespace {

using nlohmann::json;
using testing_support::BalancedServices;

// Waits up to PatienceSeconds for an answer instead of httplib's own default, so a slow process
// does not look like a lost reply.
std::unique_ptr<httplib::Client> Client(int port) {
    auto client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_read_timeout(testing_support::PatienceSeconds, 0);
    return client;
}

// Gives null JSON when no reply came and a discarded value when the body is not JSON, since parse
// is told not to throw. Looking up `["error"]["message"]` in the null value gives null, so such a
// comparison fails as an ordinary expectation.
json Accounts(httplib::Client& client, const std::string& apiKey, const std::string& call,
              const json& body) {
    auto reply =
        client.Post("/identitytoolkit.googleapis.com/v1/accounts:" + call + "?key=" + apiKey,
                    body.dump(), "application/json");
    return reply ? json::parse(reply->body, nullptr, false) : json();
}

// The ID token of a new account.
std::string SignUp(httplib::Client& client, const std::string& apiKey, const std::string& email) {
    // An error reply is an object without idToken and so gives an empty string, which callers
    // assert against before they build `?auth=` addresses. With no reply at all, value() throws on
    // the null JSON and ends the test there.
    return Accounts(client, apiKey, "signUp", {{"email", email}, {"password", "secret1"}})
        .value("idToken", "");
}

TEST(BalancedServices, OneEmbeddedProcessServesThroughTheBalancerAndKeepsItsFolder) {
    // The folder object is declared before the services that use it, so it is destroyed after
    // them.
    testing_support::TempDir dir;
    BalancedServices services({.executable = QUILLORA_BACKEND_EXE,
                               .folder = dir.Path(),
                               .processes = 1,
                               .serveArguments = {}});
    std::string error;
    ASSERT_TRUE(services.Start(&error)) << error;
    auto client = Client(services.Port());
    std::string idToken = SignUp(*client, services.ApiKey(), "ann@example.test");
    ASSERT_FALSE(idToken.empty());
    // Writes a single child, while the read below asks for its parent: the title must come back as
    // a member of a1. The read carries no token, so it also shows that albums can be read without
    // signing in.
    auto written =
        client->Put("/albums/a1/title.json?auth=" + idToken, R"("Trip")", "application/json");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->status, 200);
    auto read = client->Get("/albums/a1.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(json::parse(read->body), json({{"title", "Trip"}}));

    // Its database is in the folder: a second process is refused it.
    BalancedServices second({.executable = QUILLORA_BACKEND_EXE,
                             .folder = dir.Path(),
                             .processes = 1,
                             .serveArguments = {}});
    // `services` is still running here and holds the folder, which is what makes this start fail.
    // Start reports the reason through `error`, and the exact text is compared so that another
    // kind of failure does not pass for this one.
    EXPECT_FALSE(second.Start(&error));
    EXPECT_EQ(error, "a service process did not start (exit status 1)");
}

// Processes of one deployment on a throwaway PostgreSQL, sharing a data folder.
class Deployment : public testing_support::PostgresTest {
  protected:
    // A skip or a fatal failure in PostgresTest::SetUp returns from that function only, so both
    // are checked here before `_cluster` is used. An assertion that fails in this function keeps
    // the test body from running.
    void SetUp() override {
        PostgresTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        _services = std::make_unique<BalancedServices>(testing_support::BalancedServicesSetup{
            .executable = QUILLORA_BACKEND_EXE,
            .folder = _dir.Path(),
            .processes = 2,
            .serveArguments = {"--database", _cluster->Url()}});
        std::string error;
        ASSERT_TRUE(_services->Start(&error)) << error;
    }

    // Members are destroyed in reverse order: `_services` goes first, then the folder its
    // processes were given.
    testing_support::TempDir _dir;
    std::unique_ptr<BalancedServices> _services;
};

// What one process wrote or issued, the other reads or honours: records and
// their owners, files and their download tokens, refresh tokens, the sign-in limit.
TEST_F(Deployment, WhatOneProcessWritesTheOtherServes) {
    // These clients go to the processes' own ports and not to the balancer, so each step knows
    // which process answers it.
    auto first = Client(_services->ProcessPort(0));
    auto second = Client(_services->ProcessPort(1));
    const std::string apiKey = _services->ApiKey();
    // The whole reply is kept, not just the ID token, because its refreshToken is redeemed on the
    // other process further down.
    auto ann = Accounts(*first, apiKey, "signUp",
                        {{"email", "ann@example.test"}, {"password", "secret1"}});
    const std::string idToken = ann.value("idToken", "");
    ASSERT_FALSE(idToken.empty()) << ann;

    auto written =
        first->Put("/albums/a1.json?auth=" + idToken,
                   R"({"title":"Trip","cover":{"image":"albums/a1/0.jpg"}})", "application/json");
    ASSERT_TRUE(written);
    ASSERT_EQ(written->status, 200) << written->body;
    auto read = second->Get("/albums/a1.json");
    ASSERT_TRUE(read);
    EXPECT_EQ(json::parse(read->body),
              json({{"title", "Trip"}, {"cover", {{"image", "albums/a1/0.jpg"}}}}));
    // The processes started together and agreed on one signing secret: a token
    // one issued is good on the other, for its owner only.
    auto renamed =
        second->Put("/albums/a1/title.json?auth=" + idToken, R"("Trip 2")", "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 200) << renamed->body;
    // Bob signs up on the second process, while the album got its owner through the first.
    // Refusing him therefore depends on the second process knowing an owner it did not record
    // itself.
    std::string bobToken = SignUp(*second, apiKey, "bob@example.test");
    auto overwritten =
        second->Put("/albums/a1/title.json?auth=" + bobToken, R"("Mine")", "application/json");
    ASSERT_TRUE(overwritten);
    EXPECT_EQ(overwritten->status, 401);

    const std::string objects = "/v0/b/quillora/o";
    // The object's name contains slashes, so it is percent-encoded both as the query value here
    // and as the single path segment after `/o/` in the download.
    auto uploaded =
        first->Post(objects + "?name=" + protocol::PercentEncode("albums/a1/0.jpg"),
                    {{"Authorization", "Bearer " + idToken}}, "JPEG BYTES", "image/jpeg");
    ASSERT_TRUE(uploaded);
    ASSERT_EQ(uploaded->status, 200) << uploaded->body;
    std::string downloadToken = json::parse(uploaded->body)["downloadTokens"];
    // The download sends no Authorization header: the token from the upload's reply is what opens
    // the file, on a process that did not issue it.
    auto downloaded = second->Get(objects + "/" + protocol::PercentEncode("albums/a1/0.jpg") +
                                  "?alt=media&token=" + downloadToken);
    ASSERT_TRUE(downloaded);
    EXPECT_EQ(downloaded->body, "JPEG BYTES");

    // The refresh token comes from Ann's sign-up on the first process and is exchanged on the
    // second.
    auto refreshed = second->Post(
        "/securetoken.googleapis.com/v1/token?key=" + apiKey,
        json{{"grant_type", "refresh_token"}, {"refresh_token", ann["refreshToken"]}}.dump(),
        "application/json");
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->status, 200) << refreshed->body;

    // Ten failures spread over both processes block the address on both.
    const json wrong = {{"email", "ann@example.test"}, {"password", "wrong"}};
    // Even attempts go to the first process and odd ones to the second, five each. All ten must
    // still be answered as a wrong password; the block shows only from the eleventh try on.
    for (int attempt = 0; attempt < 10; ++attempt) {
        auto reply = Accounts(attempt % 2 ? *second : *first, apiKey, "signInWithPassword", wrong);
        EXPECT_EQ(reply["error"]["message"], "INVALID_PASSWORD") << attempt;
    }
    // The right password is used now, so the refusal can only come from the limit. Neither process
    // saw more than five of the failures itself, so the count must be shared.
    for (auto* process : {first.get(), second.get()}) {
        auto reply = Accounts(*process, apiKey, "signInWithPassword",
                              {{"email", "ann@example.test"}, {"password", "secret1"}});
        EXPECT_EQ(reply["error"]["message"], "TOO_MANY_ATTEMPTS_TRY_LATER");
    }
}

// A stream open on one process hears a message sent through the other at
// once: before the stream's first keep-alive, which would come 10 s later.
TEST_F(Deployment, APushSentThroughOneProcessReachesAStreamOnTheOther) {
    auto sender = Client(_services->ProcessPort(0));
    auto registered = sender->Post("/fcm.googleapis.com/v1/devices:register",
                                   R"({"platform":"other"})", "application/json");
    ASSERT_TRUE(registered);
    std::string token = json::parse(registered->body)["token"];

    // `opened` holds the send back until the stream is known to be listening; `received` hands the
    // text read so far to the test's thread.
    std::promise<void> opened;
    std::promise<std::string> received;
    // The port is looked up while the lambda is created, on the test's thread; the rest is
    // captured by reference and must outlive the thread, which is joined below.
    std::thread streaming([&, port = _services->ProcessPort(1)] {
        httplib::Client stream("127.0.0.1", port);
        std::string buffer;
        bool open = false;
        stream.Get("/fcm.googleapis.com/v1/devices/" + token + ":stream", [&](const char* bytes,
                                                                              std::size_t size) {
            // A chunk may end in the middle of an event, so the text is gathered and searched as a
            // whole. A blank line ends an event.
            buffer.append(bytes, size);
            // The flag matters because the opening text stays in the buffer and is found again
            // with each later chunk, and setting a promise twice throws.
            if (!open && buffer.find(": open\n\n") != std::string::npos) {
                open = true;
                opened.set_value();
            }
            auto data = buffer.find("data: ");
            if (data == std::string::npos || buffer.find("\n\n", data) == std::string::npos) {
                return true;
            }
            received.set_value(buffer);
            // Returning false makes httplib drop the connection, so Get returns and the thread can
            // be joined. It also keeps `received` from being set a second time.
            return false;
        });
    });
    ASSERT_EQ(opened.get_future().wait_for(testing_support::Patience), std::future_status::ready);
    auto sent =
        sender->Post("/fcm.googleapis.com/v1/projects/quillora/messages:send",
                     {{"Authorization", "Bearer " + _services->AdminKey()}},
                     json{{"message", {{"token", token}, {"data", {{"albumid", "a1"}}}}}}.dump(),
                     "application/json");
    ASSERT_TRUE(sent);
    ASSERT_EQ(sent->status, 200) << sent->body;
    auto message = received.get_future();
    ASSERT_EQ(message.wait_for(testing_support::Patience), std::future_status::ready);
    std::string stream = message.get();
    streaming.join();
    // The buffer holds everything since the stream opened, so the absence of a keep-alive shows
    // that the message came before the first one.
    EXPECT_EQ(stream.find(": keep-alive"), std::string::npos) << stream;
    // Skips the six characters of "data: "; the JSON then runs up to the blank line that ends the
    // event.
    auto data = stream.substr(stream.find("data: ") + 6);
    EXPECT_EQ(json::parse(data.substr(0, data.find("\n\n")))["data"], json({{"albumid", "a1"}}));
}

// kill -9 of one process while clients write through the balancer: every
// write acknowledged is kept, and the clients' retries of the rest go through
// the other process.
TEST_F(Deployment, AProcessKilledMidLoadLosesNoAcknowledgedWrite) {
    // 8 clients with 40 nodes each make 320 writes, and each write may be tried 50 times.
    constexpr int kClients = 8;
    constexpr int kNodes = 40;
    constexpr int kTries = 50;
    auto setup = Client(_services->Port());
    const std::string idToken = SignUp(*setup, _services->ApiKey(), "ann@example.test");
    ASSERT_FALSE(idToken.empty());

    // Guards the two counters and `kept` while the clients run. After the joins the test reads
    // them without it.
    std::mutex mutex;
    std::condition_variable progressed;
    int acknowledged = 0;
    int retries = 0;
    std::vector<std::vector<bool>> kept(kClients, std::vector<bool>(kNodes, false));
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            auto client = Client(_services->Port());
            for (int node = 0; node < kNodes; ++node) {
                // Each client has an album of its own, and a node's value is its number: client 3
                // puts 7 at /albums/load3/n7. Repeating a put whose reply was lost stores the same
                // value again, so retries are harmless.
                const std::string path = "/albums/load" + std::to_string(c) + "/n" +
                                         std::to_string(node) + ".json?auth=" + idToken;
                for (int attempt = 0; attempt < kTries; ++attempt) {
                    auto put = client->Put(path, std::to_string(node), "application/json");
                    // Taken only after the request has returned, so the clients' writes overlap
                    // instead of queuing on the mutex.
                    std::lock_guard lock(mutex);
                    if (put && put->status == 200) {
                        kept[c][node] = true;
                        ++acknowledged;
                        progressed.notify_all();
                        break;
                    }
                    // Counts both lost replies and answers other than 200; the same node is then
                    // tried again at once.
                    ++retries;
                }
            }
        });
    }
    {
        std::unique_lock lock(mutex);
        // Waits for 80 of the 320 writes, so that the kill falls after real progress and with
        // writes still to come.
        progressed.wait(lock, [&] { return acknowledged >= kClients * kNodes / 4; });
    }
    _services->Kill(0);
    for (auto& client : clients) client.join();

    auto reader = Client(_services->Port());
    for (int c = 0; c < kClients; ++c) {
        auto album = reader->Get("/albums/load" + std::to_string(c) + ".json");
        ASSERT_TRUE(album);
        auto tree = json::parse(album->body);
        for (int node = 0; node < kNodes; ++node) {
            // The first check says that the write was acknowledged within its tries, the second
            // that the database has it. A missing node reads as -1, which is no node's value.
            EXPECT_TRUE(kept[c][node]) << c << "/" << node;
            EXPECT_EQ(tree.value("n" + std::to_string(node), -1), node) << c << "/" << node;
        }
    }
    // Recorded in the test report and not asserted, as the number depends on the moment of the
    // kill.
    RecordProperty("retries", retries);
}

}  // namespace
