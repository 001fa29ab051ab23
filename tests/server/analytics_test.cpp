/*
 * Posts batches of events to the collect path and reads them back through the admin listing.
 * Collecting needs the service's API key in the query, listing needs the admin key as a bearer
 * token. A batch is stored whole or not at all, and the tests rely on the clock standing still to
 * know the events' times.
 */
#include <gtest/gtest.h>

#include "tests/server/running_service.h"

namespace {

using nlohmann::json;
using testing_support::RunningService;

std::string CollectPath(RunningService& service) {
    return "/mp/collect?firebase_app_id=1:quillora&api_secret=" + service.Service().ApiKey();
}

TEST(Analytics, CollectedEventsAreListedOldestFirst) {
    RunningService service;
    auto reply = service.Http().Post(
        CollectPath(service),
        json({{"app_instance_id", "i1"},
              {"events",
               {{{"name", "login"}, {"params", {{"method", "password"}}}}, {{"name", "share"}}}}})
            .dump(),
        "application/json");
    EXPECT_EQ(reply->status, 204);
    service.Clock().Advance(std::chrono::seconds(1));
    service.PostJson(CollectPath(service),
                     {{"app_instance_id", "i2"}, {"events", {{{"name", "sign_up"}}}}});

    httplib::Headers admin = {{"Authorization", "Bearer " + service.Service().AdminKey()}};
    // Three events are stored by now: login, share and sign_up. A limit of 2 keeps the newest two,
    // still listed oldest first, so share leads.
    auto listed = json::parse(service.Http().Get("/v1/analytics/events?limit=2", admin)->body);
    ASSERT_EQ(listed["events"].size(), 2u);
    EXPECT_EQ(listed["events"][0]["name"], "share");
    // The second batch came one second after the clock's start at 12:00:00. An event sent without
    // params is listed with an empty object.
    EXPECT_EQ(listed["events"][1], json({{"time", "2024-05-01T12:00:01.000Z"},
                                         {"app_instance_id", "i2"},
                                         {"name", "sign_up"},
                                         {"params", json::object()}}));
    auto all = json::parse(service.Http().Get("/v1/analytics/events", admin)->body);
    EXPECT_EQ(all["events"][0]["params"], json({{"method", "password"}}));
    EXPECT_EQ(service.Http().Get("/v1/analytics/events")->status, 401);
}

TEST(Analytics, BadEventsAreRefusedWhole) {
    RunningService service;
    json tooMany = json::object();
    for (int i = 0; i < 26; ++i) tooMany["p" + std::to_string(i)] = 1;
    // Each row breaks one rule: a leading digit, a reserved prefix (twice), a name of 41
    // characters, a hyphen, a value of 101 characters, a parameter name of 41, and 26 parameters.
    const json badEvents[] = {
        {{"name", "1login"}},
        {{"name", "firebase_login"}},
        {{"name", "ga_x"}},
        {{"name", std::string(41, 'a')}},
        {{"name", "log-in"}},
        {{"name", "login"}, {"params", {{"method", std::string(101, 'x')}}}},
        {{"name", "login"}, {"params", {{std::string(41, 'p'), "x"}}}},
        {{"name", "login"}, {"params", tooMany}},
    };
    for (const auto& event : badEvents) {
        int status = 0;
        // A valid event goes ahead of each bad one. The empty listing at the end shows that it was
        // dropped along with its batch.
        auto reply = service.PostJson(
            CollectPath(service),
            {{"app_instance_id", "i1"}, {"events", {{{"name", "ok"}}, event}}}, &status);
        EXPECT_EQ(status, 400) << event;
    }
    int status = 0;
    service.PostJson("/mp/collect?firebase_app_id=1:quillora&api_secret=wrong",
                     {{"app_instance_id", "i1"}, {"events", {{{"name", "ok"}}}}}, &status);
    EXPECT_EQ(status, 400);
    httplib::Headers admin = {{"Authorization", "Bearer " + service.Service().AdminKey()}};
    EXPECT_EQ(json::parse(service.Http().Get("/v1/analytics/events", admin)->body)["events"],
              json::array());
}

}  // namespace
