#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/server/running_service.h"
#include "tests/support/patience.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

const std::string kFcm = "/fcm.googleapis.com/v1";

std::string RegisterDevice(RunningService& service) {
    return service.PostJson(kFcm + "/devices:register", {{"platform", "android"}})["token"];
}

json SendMessage(RunningService& service, const std::string& token, const json& data,
                 int* status = nullptr, const std::string& key = "") {
    return service.PostJson(
        kFcm + "/projects/quillora/messages:send",
        {{"message", {{"token", token}, {"data", data}}}}, status,
        {{"Authorization", "Bearer " + (key.empty() ? service.Service().AdminKey() : key)}});
}

// Reads a device's stream on its own connection until `count` messages came.
class StreamReader {
  public:
    StreamReader(RunningService& service, const std::string& token, std::size_t count)
        : _client("127.0.0.1", service.Service().Port()) {
        _thread = std::thread([this, token, count] {
            std::string buffer;
            std::vector<json> messages;
            _client.Get(
                kFcm + "/devices/" + token + ":stream", [&](const char* data, std::size_t size) {
                    buffer.append(data, size);
                    if (!_openSeen && buffer.find(": open\n\n") != std::string::npos) {
                        _openSeen = true;
                        _open.set_value();
                    }
                    for (std::size_t end; (end = buffer.find("\n\n")) != std::string::npos;) {
                        std::string event = buffer.substr(0, end);
                        buffer.erase(0, end + 2);
                        if (event.rfind("data: ", 0) == 0)
                            messages.push_back(json::parse(event.substr(6)));
                    }
                    return messages.size() < count;
                });
            if (!_openSeen) _open.set_value();
            _messages.set_value(messages);
        });
    }
    ~StreamReader() { _thread.join(); }

    void WaitOpen() { _open.get_future().wait(); }
    std::vector<json> Messages() {
        auto future = _messages.get_future();
        EXPECT_EQ(future.wait_for(testing_support::Patience), std::future_status::ready);
        return future.get();
    }

  private:
    httplib::Client _client;
    bool _openSeen = false;
    std::promise<void> _open;
    std::promise<std::vector<json>> _messages;
    std::thread _thread;
};

TEST(Push, AnOpenStreamReceivesWhatIsSent) {
    RunningService service;
    std::string token = RegisterDevice(service);
    ASSERT_FALSE(token.empty());
    StreamReader reader(service, token, 2);
    reader.WaitOpen();
    auto sent = SendMessage(service, token, {{"albumid", "a1"}});
    std::string name = sent["name"];
    EXPECT_EQ(name.rfind("projects/quillora/messages/", 0), 0u);
    SendMessage(service, token, {{"n", "2"}});
    auto messages = reader.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["data"], json({{"albumid", "a1"}}));
    EXPECT_EQ(messages[0]["from"], "quillora");
    EXPECT_EQ("projects/quillora/messages/" + messages[0]["message_id"].get<std::string>(), name);
    EXPECT_EQ(messages[1]["data"]["n"], "2");
}

TEST(Push, MessagesSentWhileAwayWaitAcrossARestart) {
    RunningService service;
    std::string token = RegisterDevice(service);
    SendMessage(service, token, {{"n", "1"}});
    SendMessage(service, token, {{"n", "2"}});
    service.Restart();
    StreamReader reader(service, token, 2);
    auto messages = reader.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["data"]["n"], "1");
    EXPECT_EQ(messages[1]["data"]["n"], "2");
}

TEST(Push, TheLatestHundredMessagesWaitForTwentyEightDays) {
    RunningService service;
    std::string kept = RegisterDevice(service);
    std::string expired = RegisterDevice(service);
    SendMessage(service, expired, {{"n", "old"}});
    service.Clock().Advance(std::chrono::hours(24 * 28 + 1));
    for (int i = 1; i <= 101; ++i) SendMessage(service, kept, {{"n", std::to_string(i)}});
    SendMessage(service, expired, {{"n", "new"}});

    StreamReader keptReader(service, kept, 100);
    auto messages = keptReader.Messages();
    ASSERT_EQ(messages.size(), 100u);
    EXPECT_EQ(messages.front()["data"]["n"], "2");
    EXPECT_EQ(messages.back()["data"]["n"], "101");
    StreamReader expiredReader(service, expired, 1);
    EXPECT_EQ(expiredReader.Messages().at(0)["data"]["n"], "new");
}

TEST(Push, SendsAreCheckedAndStopEndsOpenStreams) {
    RunningService service;
    std::string token = RegisterDevice(service);
    int status = 0;
    SendMessage(service, token, {{"k", "v"}}, &status, "not-the-admin-key");
    EXPECT_EQ(status, 401);
    auto unknown = SendMessage(service, "no-such-token", {{"k", "v"}}, &status);
    EXPECT_EQ(status, 404);
    EXPECT_EQ(unknown["error"]["status"], "UNREGISTERED");
    SendMessage(service, token, {{"k", std::string(4096, 'v')}}, &status);  // 4097 bytes
    EXPECT_EQ(status, 400);
    SendMessage(service, token, {{"k", 1}}, &status);
    EXPECT_EQ(status, 400);
    service.PostJson(kFcm + "/devices:register", {{"platform", "toaster"}}, &status);
    EXPECT_EQ(status, 400);
    EXPECT_EQ(service.Http().Get(kFcm + "/devices/nobody:stream")->status, 404);

    StreamReader reader(service, token, 1);
    reader.WaitOpen();
    service.Service().Stop();
    EXPECT_TRUE(reader.Messages().empty());
}

}  // namespace
