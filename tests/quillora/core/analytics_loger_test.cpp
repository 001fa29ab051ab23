/*
 * Calls the static analytics functions and checks both of their outputs, the log line and the
 * event sent to the backend. Each check builds a scene that collects the log and a scripted
 * backend that collects the events, then makes the call and compares what was collected. Neither
 * object is passed to the call, so both must exist before it is made.
 */
#include "quillora/core/analytics_loger.h"

#include <gtest/gtest.h>

#include "tests/support/backend/scripted_services.h"
#include "tests/support/test_scene.h"

namespace quillora {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Copies the parameters into plain pairs, which can be compared with ==. Their order is kept, so
// an event with the right parameters in another order fails.
Params ParamsOf(const testing_support::AnalyticsEvent& event) {
    Params params;
    for (const auto& p : event.parameters) params.emplace_back(p.name, p.value);
    return params;
}

TEST(AnalyticsLogerTest, EachCallLogsOneLineAndSendsOneEvent) {
    const struct {
        // Stored as a function so that the call is made inside the loop, once that row's scene and
        // backend exist.
        std::function<void()> call;
        std::string line;
        std::string event;
        Params params;
    } cases[] = {
        {[] { AnalyticsLoger::LogSingUp("password"); },
         "AnalyticsLoger.LogSingUp: methodName [password]",
         "sign_up",
         {{"method", "password"}}},
        {[] { AnalyticsLoger::LogLogin("facebook.com"); },
         "AnalyticsLoger.LogLogin: methodName [facebook.com]",
         "login",
         {{"method", "facebook.com"}}},
        {[] { AnalyticsLoger::LogShare(AnalyticsLoger::SharingType::book, "-NaB3xYz"); },
         "AnalyticsLoger.LogShare: sharingType [book], bookId [-NaB3xYz]",
         "share",
         {{"content_type", "book"}, {"item_id", "-NaB3xYz"}}},
        {[] { AnalyticsLoger::LogShare(AnalyticsLoger::SharingType::video, "book_id_empty"); },
         "AnalyticsLoger.LogShare: sharingType [video], bookId [book_id_empty]",
         "share",
         {{"content_type", "video"}, {"item_id", "book_id_empty"}}},
        {[] { AnalyticsLoger::LogBookCreated(""); },
         "AnalyticsLoger.LogBookCreated: bookId []",
         "book_created",
         {{"item_id", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Built anew for each row, so the log and the event list hold nothing from the row before.
        testing_support::TestScene scene;
        testing_support::ScriptedBackend backend;
        c.call();
        // Compares the whole log, so a second line or another log level fails as well.
        ASSERT_EQ(scene.Log().Entries(),
                  (std::vector<engine::LogEntry>{{engine::LogLevel::Info, c.line}}));
        // Must be an assertion, because the lines below read element 0.
        ASSERT_EQ(backend->AnalyticsEvents().size(), 1u);
        EXPECT_EQ(backend->AnalyticsEvents()[0].name, c.event);
        EXPECT_EQ(ParamsOf(backend->AnalyticsEvents()[0]), c.params);
    }
}

TEST(AnalyticsLogerTest, LogEventSendsTheGivenEventWithoutALogLine) {
    testing_support::TestScene scene;
    testing_support::ScriptedBackend backend;
    AnalyticsLoger::LogEvent("tutorial_done", {{"step", "3"}, {"page", "7"}});
    // Unlike the named calls above, LogEvent leaves the log untouched, and its event name and
    // parameters arrive as given.
    EXPECT_TRUE(scene.Log().Entries().empty());
    ASSERT_EQ(backend->AnalyticsEvents().size(), 1u);
    EXPECT_EQ(backend->AnalyticsEvents()[0].name, "tutorial_done");
    EXPECT_EQ(ParamsOf(backend->AnalyticsEvents()[0]), (Params{{"step", "3"}, {"page", "7"}}));
}

}  // namespace
}  // namespace quillora
