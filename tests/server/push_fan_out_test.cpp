#include "server/push_fan_out.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "server/postgres_connection.h"
#include "tests/support/patience.h"
#include "tests/support/postgres_test.h"

namespace {

using namespace std::chrono_literals;

// A process's side of the fan-out: how often it was woken, and its log.
struct Listener {
    explicit Listener(const std::string& url)
        : logger([this](server::LogLevel, std::string_view line) {
              std::lock_guard lock(mutex);
              lines.emplace_back(line);
          }),
          fanOut(url, logger, [this] {
              std::lock_guard lock(mutex);
              ++wakes;
              changed.notify_all();
          }) {}

    // True once it was woken `count` times in all (a generous bound, not a timing).
    bool WokenTimes(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, testing_support::Patience, [&] { return wakes >= count; });
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex);
        return lines;
    }

    std::mutex mutex;
    std::condition_variable changed;
    int wakes = 0;
    std::vector<std::string> lines;
    server::Logger logger;
    server::PushFanOut fanOut;
};

using PushFanOutTest = testing_support::PostgresTest;

TEST_F(PushFanOutTest, AnAnnouncementWakesEveryProcessAndSurvivesALostConnection) {
    Listener sender(_cluster->Url());
    Listener receiver(_cluster->Url());
    std::string error;
    ASSERT_TRUE(sender.fanOut.Start(&error)) << error;
    ASSERT_TRUE(receiver.fanOut.Start(&error)) << error;

    sender.fanOut.Announce();
    EXPECT_TRUE(receiver.WokenTimes(1));
    EXPECT_TRUE(sender.WokenTimes(1));  // its own streams hear it the same way

    // The database drops the receiver's listening connection (a restart, a
    // failover): it reconnects and wakes its streams once for what it missed.
    auto admin = server::PostgresConnection::Connect(_cluster->Url(), &error);
    ASSERT_TRUE(admin) << error;
    auto ended = admin->Execute(
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query = 'LISTEN "
        "quillora_push' AND pid <> pg_backend_pid()");
    ASSERT_TRUE(ended.Ok()) << ended.Error();
    EXPECT_TRUE(receiver.WokenTimes(2));
    sender.fanOut.Announce();
    EXPECT_TRUE(receiver.WokenTimes(3));
    receiver.fanOut.Stop();
    auto lines = receiver.Lines();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "The push listener lost its database connection; reconnecting",
                         "The push listener is connected again"}));
}

}  // namespace
