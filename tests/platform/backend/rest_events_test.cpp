// Short links, push messages, analytics and the desktop's social login of
// the REST client against a loopback fake.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/analytics.h"
#include "platform/backend/dynamic_links.h"
#include "platform/backend/messaging.h"
#include "platform/backend/rest/event_stream.h"
#include "platform/engine/settings.h"
#include "platform/social/dev_identity_login.h"
#include "tests/platform/backend/rest_fake_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_scene.h"

namespace backend::testing_rest {
namespace {

using testing_support::Eventually;

// Waits for main-thread work that other threads post.
template <typename Condition>
bool Drained(Condition condition) {
    // Callbacks that were posted to the queue run inside Drain, on the test's own thread, so the
    // vectors they fill need no lock. The condition is checked after each drain.
    return Eventually([&] {
        engine::MainThreadQueue::Instance().Drain();
        return condition();
    });
}

// There is no sign-in here, so index 0 of the fake's requests is the first one the tested service
// sends. The client keeps its state in `data`; a second RestServices over the same folder plays
// the next run of the app.
class RestEventsTest : public ::testing::Test {
  protected:
    void Start() {
        server.Start();
        services = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    }

    testing_support::TestScene scene;
    testing_support::TempDir data;
    FakeServer server;
    std::shared_ptr<RestServices> services;
};

TEST_F(RestEventsTest, ShortLinkRequestDescribesTheLinkAndAnswersWithWarnings) {
    server.Answer("/firebasedynamiclinks.googleapis.com/v1/shortLinks", 200,
                  R"({"shortLink":"http://x/l/abc","previewLink":"http://x/l/abc?d=1",)"
                  R"("warning":[{"warningCode":"UNRECOGNIZED_PARAM","warningMessage":"odd"}]})");
    Start();
    DynamicLinkComponents components;
    components.link = "https://quillora.app/album?albumid=a1";
    components.iosParameters = {"app.quillora", "1000000000"};
    components.androidParameters = {"app.quillora"};
    components.socialMetaTagParameters = {"Our trip", "Photos", "https://quillora.app/p.jpg"};
    auto task =
        services->GetDynamicLinks()->GetShortLinkAsync(components, {PathLength::Unguessable});
    ASSERT_TRUE(Await(task));
    ASSERT_TRUE(task.IsCompletedSuccessfully());
    EXPECT_EQ(task.Result().url, "http://x/l/abc");
    // Only the message text of each warning is kept; the code UNRECOGNIZED_PARAM is not part of
    // the result.
    EXPECT_EQ(task.Result().warnings, (std::vector<std::string>{"odd"}));

    auto request = server.Requests().at(0);
    EXPECT_EQ(request.query["key"], "test-key");
    auto body = nlohmann::json::parse(request.body);
    const auto& info = body["dynamicLinkInfo"];
    EXPECT_EQ(info["domainUriPrefix"], server.Url() + "/l") << "the backend's own domain";
    EXPECT_EQ(info["link"], components.link);
    EXPECT_EQ(info["iosInfo"]["iosAppStoreId"], "1000000000");
    EXPECT_EQ(info["androidInfo"]["androidPackageName"], "app.quillora");
    EXPECT_EQ(info["socialMetaTagInfo"]["socialImageLink"], "https://quillora.app/p.jpg");
    // The path length chosen in the call travels as an upper-case option name beside the link
    // description, not inside it.
    EXPECT_EQ(body["suffix"]["option"], "UNGUESSABLE");
}

TEST_F(RestEventsTest, AReceivedShortLinkArrivesAsItsLongLinkAndOthersAsTheyAre) {
    server.Answer("/firebasedynamiclinks.googleapis.com/v1/shortLinks/abc:resolve", 200,
                  R"({"link":"https://quillora.app/album?albumid=a1"})");
    server.Answer("/firebasedynamiclinks.googleapis.com/v1/shortLinks/gone:resolve", 404,
                  R"({"error":{"code":404,"message":"NOT_FOUND"}})");
    Start();
    auto links = services->GetDynamicLinks();
    std::vector<std::string> received;
    auto connection = links->SubscribeDynamicLinkReceived(
        [&](const auto& link) { received.push_back(link.url); });
    // Each link is awaited before the next is sent. A short link needs a round trip and a long one
    // does not, so sending them together could change the order of `received`. The results are a1
    // resolved, a2 untouched, and the short address itself when resolving answers 404.
    links->SimulateReceived(server.Url() + "/l/abc");
    ASSERT_TRUE(Drained([&] { return received.size() == 1; }));
    links->SimulateReceived("https://quillora.app/album?albumid=a2");
    ASSERT_TRUE(Drained([&] { return received.size() == 2; }));
    links->SimulateReceived(server.Url() + "/l/gone");
    ASSERT_TRUE(Drained([&] { return received.size() == 3; }));
    EXPECT_EQ(server.Requests().at(0).query["key"], "test-key");
    EXPECT_EQ(received, (std::vector<std::string>{"https://quillora.app/album?albumid=a1",
                                                  "https://quillora.app/album?albumid=a2",
                                                  server.Url() + "/l/gone"}));
}

// Answers the delivery stream with one message, then holds it open the way the
// service does, until the client goes or `done` is set.
void StreamOneMessage(FakeServer& server, const std::string& token, std::atomic<bool>& done) {
    server.On(
        "/fcm.googleapis.com/v1/devices/" + token + ":stream",
        [&done](const Received&, httplib::Response& response) {
            response.set_chunked_content_provider(
                "text/event-stream", [&done](std::size_t, httplib::DataSink& sink) {
                    // The leading ": open" block is a comment that must not count as an event. The
                    // blank line after the data line is what completes the message.
                    static const std::string event =
                        ": open\n\ndata: {\"from\":\"quillora\",\"data\":{\"albumid\":\"a1\"},"
                        "\"message_id\":\"m1\"}\n\n";
                    if (!sink.write(event.data(), event.size())) return false;
                    while (!done && sink.is_writable())
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    // Returning false ends the response. Returning true would make httplib call
                    // the provider again, and the message would be sent a second time.
                    return false;
                });
        });
}

TEST_F(RestEventsTest, TheDeviceKeepsItsTokenAndRegistersAnewWhenTheServiceForgotIt) {
    // Both are atomic because the server's handlers use them on its threads while the test runs on
    // its own.
    std::atomic<bool> done{false};
    std::atomic<int> registrations{0};
    server.On("/fcm.googleapis.com/v1/devices:register",
              [&](const Received&, httplib::Response& response) {
                  // The number in the token counts registrations, so a needless second one would
                  // show up as "device-2".
                  response.set_content(
                      nlohmann::json{{"token", "device-" + std::to_string(++registrations)}}.dump(),
                      "application/json");
              });
    StreamOneMessage(server, "device-1", done);
    // A token kept from a run before the service was reset.
    server.Answer("/fcm.googleapis.com/v1/devices/device-0:stream", 404,
                  R"({"error":{"code":404,"message":"UNREGISTERED"}})");
    // The file must be in place before the client starts, since the client looks for its kept
    // token there.
    std::ofstream(data.Path() / "backend-push-token") << "device-0";
    Start();
    std::vector<std::string> tokens;
    std::vector<PushMessage> messages;
    auto onToken = services->GetMessaging()->SubscribeTokenReceived(
        [&](const auto& t) { tokens.push_back(t); });
    auto onMessage = services->GetMessaging()->SubscribeMessageReceived(
        [&](const auto& m) { messages.push_back(m); });
    ASSERT_TRUE(Drained([&] { return !messages.empty(); }));
    // The kept token is announced first. Its stream answers 404, so the client registers,
    // announces device-1 and receives the message on that stream.
    EXPECT_EQ(tokens, (std::vector<std::string>{"device-0", "device-1"}));
    EXPECT_EQ(messages[0].from, "quillora");
    EXPECT_EQ(messages[0].data, (std::map<std::string, std::string>{{"albumid", "a1"}}));
    // Request 0 is the refused stream of device-0 and request 1 the registration that follows it.
    auto registration = server.Requests().at(1);
    EXPECT_EQ(registration.path, "/fcm.googleapis.com/v1/devices:register");
    EXPECT_EQ(nlohmann::json::parse(registration.body)["platform"], "other");

    // The next run listens under the kept token; what was sent meanwhile waits there.
    auto nextRun = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    // The first client still feeds the same vectors, but its stream has already sent its one
    // message and is merely held open. What arrives after this point therefore comes from the next
    // run.
    tokens.clear();
    messages.clear();
    auto onNextToken = nextRun->GetMessaging()->SubscribeTokenReceived(
        [&](const auto& t) { tokens.push_back(t); });
    auto onNextMessage = nextRun->GetMessaging()->SubscribeMessageReceived(
        [&](const auto& m) { messages.push_back(m); });
    ASSERT_TRUE(Drained([&] { return !messages.empty(); }));
    // The token was read back from the folder, so it is announced once and the registration count
    // stays at 1.
    EXPECT_EQ(tokens, (std::vector<std::string>{"device-1"}));
    EXPECT_EQ(registrations, 1);
    // Releases the stream handlers that are still waiting in their loop.
    done = true;
}

TEST_F(RestEventsTest, ANewRegistrationTheServiceDoesNotKnowTurnsMessagesOff) {
    server.Answer("/fcm.googleapis.com/v1/devices:register", 200, R"({"token":"device-1"})");
    server.Answer("/fcm.googleapis.com/v1/devices/device-1:stream", 404, "{}");
    Start();
    auto onToken = services->GetMessaging()->SubscribeTokenReceived([](const auto&) {});
    const std::string warning =
        "Push messages are off: the service does not know its new registration";
    // A refused kept token leads to a new registration, but a refused new one must not, or
    // registering and being refused could go on without end. The client logs the warning and
    // stops.
    ASSERT_TRUE(Drained([&] { return scene.Log().Contains(warning); }));
    // One request is the registration and the other the refused stream.
    EXPECT_EQ(server.Requests().size(), 2u) << "no second registration";
}

TEST(EventStreamParserTest, EventsSurviveAnySplitOfTheBytes) {
    // Mixes CRLF and LF line ends, a comment, an `event` field, and `data:` with and without a
    // space after the colon. The final "data: tail" has no blank line after it, so it must not be
    // delivered.
    const std::string stream =
        ": comment\r\ndata: {\"a\":1}\r\n\r\nevent: x\ndata: line1\ndata:line2\n\ndata: tail";
    // Both ends are included, so one of the two feeds is empty at split 0 and at the full size.
    // The splits in between also fall inside a CRLF pair and inside field names.
    for (std::size_t split = 0; split <= stream.size(); ++split) {
        EventStream::Parser parser;
        std::vector<std::string> events;
        auto collect = [&](const std::string& data) { events.push_back(data); };
        EXPECT_TRUE(parser.Feed(stream.data(), split, collect));
        EXPECT_TRUE(parser.Feed(stream.data() + split, stream.size() - split, collect));
        // The two data lines of one event are joined with a newline, and the space after the colon
        // is dropped.
        EXPECT_EQ(events, (std::vector<std::string>{"{\"a\":1}", "line1\nline2"})) << split;
    }
}

TEST(EventStreamParserTest, ALineOrAnEventWithoutAnEndStopsTheConnectionAtTheCap) {
    const std::string chunk(64 * 1024, 'x');
    const std::string dataLine = "data: " + std::string(1000, 'y') + "\n";
    // The cases grow different buffers. The endless line never sees a newline and piles up in
    // `line`; the endless event ends each line but never sends the blank one, so `data` grows.
    struct Case {
        const char* name;
        std::string prefix;  // fed once before the endless part
        std::string repeated;
    } cases[] = {
        {"endless line", "data: ", chunk},
        {"endless event", "", dataLine},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EventStream::Parser parser;
        int events = 0;
        auto count = [&](const std::string&) { ++events; };
        ASSERT_TRUE(parser.Feed(c.prefix.data(), c.prefix.size(), count));
        std::size_t fed = c.prefix.size();
        // Feed returns false once the cap is reached, and that ends the loop; `fed` counts only
        // the pieces that were accepted.
        while (parser.Feed(c.repeated.data(), c.repeated.size(), count)) {
            fed += c.repeated.size();
            // Gives up when the cap does not work, instead of feeding forever. The bound is loose
            // because fed bytes exceed stored ones: each data line is 1007 bytes long, of which
            // 1000 are payload.
            ASSERT_LE(fed, 2 * EventStream::MaxEventBytes) << "never stopped";
        }
        // Guards against stopping too early: the accepted bytes plus the refused piece must at
        // least reach the cap.
        EXPECT_GE(fed + c.repeated.size(), EventStream::MaxEventBytes);
        EXPECT_LE(parser.line.size(), EventStream::MaxEventBytes);
        EXPECT_LE(parser.data.size(), EventStream::MaxEventBytes);
        EXPECT_EQ(events, 0);
    }
    // An event just under the cap still arrives.
    EventStream::Parser parser;
    std::vector<std::string> events;
    // "data: " takes 6 bytes and the two newlines 2, so the whole text is exactly MaxEventBytes
    // long and the payload 8 bytes shorter.
    const std::string big = "data: " + std::string(EventStream::MaxEventBytes - 8, 'z') + "\n\n";
    EXPECT_TRUE(
        parser.Feed(big.data(), big.size(), [&](const std::string& d) { events.push_back(d); }));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].size(), EventStream::MaxEventBytes - 8);
}

TEST_F(RestEventsTest, AnalyticsEventsGoOutUnderOneKeptInstanceId) {
    server.Answer("/mp/collect", 204, "");
    Start();
    services->GetAnalytics()->LogEvent("login", {{"method", "password"}});
    services->GetAnalytics()->LogEvent("bad-name", {});  // refused here, never sent
    // A second client over the same folder must find the instance id that the first one stored.
    auto again = std::make_shared<RestServices>(server.ClientEndpoints(), data.Path());
    again->GetAnalytics()->LogEvent("share", {{"content_type", "album"}, {"item_id", "a1"}});
    // Two requests are expected from three LogEvent calls. Nothing drains the main-thread queue
    // here, so sending must not depend on it.
    ASSERT_TRUE(Eventually([&] { return server.Requests().size() == 2; }));

    auto requests = server.Requests();
    // The two clients send independently, so bodies are looked up by event name, not by position.
    std::map<std::string, nlohmann::json> byEvent;
    for (const auto& r : requests) {
        EXPECT_EQ(r.query.at("api_secret"), "test-key");
        // ClientEndpoints sets only the base address and the key, so the app id is still the
        // default one.
        EXPECT_EQ(r.query.at("firebase_app_id"), engine::BackendSettings{}.appId);
        auto body = nlohmann::json::parse(r.body);
        byEvent[body["events"][0]["name"]] = body;
    }
    EXPECT_EQ(byEvent["login"]["events"][0]["params"], (nlohmann::json{{"method", "password"}}));
    EXPECT_EQ(byEvent["share"]["events"][0]["params"]["item_id"], "a1");
    EXPECT_EQ(byEvent["login"]["app_instance_id"], byEvent["share"]["app_instance_id"]);
    EXPECT_TRUE(scene.Log().Contains("Analytics event dropped: bad event name \"bad-name\""));
}

TEST_F(RestEventsTest, DesktopSocialLoginAsksTheIdentityProviderForTheSettingsAccount) {
    server.Answer("/dev/social/v1/login", 200,
                  R"({"access_token":"fb-1","user_id":"f1","name":"dev-user",)"
                  R"("email":"dev-user@example.test","granted":["public_profile","email"]})");
    Start();
    // The settings are shared by the whole process, so the earlier ones are kept to be put back.
    auto previous = engine::Settings::Current();
    auto settings = previous;
    settings.backend.baseUrl = server.Url();
    settings.socialAccount = "dev-user";
    // Set before the login object exists, so it sees the fake's address and the account whether it
    // reads them when built or when logging in.
    engine::Settings::Set(settings);

    auto login = std::make_shared<social::DevIdentityLogin>();
    std::vector<social::LoginResult> results;
    auto collect = [&](const social::LoginResult& r) { results.push_back(r); };
    login->LogInWithReadPermissions({"public_profile", "email"}, collect);
    ASSERT_TRUE(Drained([&] { return results.size() == 1; }));
    login->SetAccount("");
    login->LogInWithReadPermissions({"public_profile"}, collect);
    ASSERT_TRUE(Drained([&] { return results.size() == 2; }));
    // Put back before the result checks, because a failing ASSERT among them returns at once and
    // would leave the changed settings to later tests.
    engine::Settings::Set(previous);

    ASSERT_TRUE(results[0].accessToken);
    EXPECT_EQ(results[0].accessToken->tokenString, "fb-1");
    // Read after the second, cancelled login: the token of the first one is still current.
    EXPECT_EQ(login->CurrentAccessToken()->userId, "f1");
    EXPECT_TRUE(results[1].cancelled);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << "a cancelled login asks nobody";
    // The bodies are compared as parsed JSON, so the order of the members does not matter, while
    // the order of the permissions does.
    EXPECT_EQ(nlohmann::json::parse(requests[0].body),
              (nlohmann::json{{"app_id", settings.socialAppId},
                              {"account", settings.socialAccount},
                              {"permissions", {"public_profile", "email"}}}));
}

}  // namespace
}  // namespace backend::testing_rest
