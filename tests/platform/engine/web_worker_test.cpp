/*
 * Runs transfers through the shared WebWorker against a loopback server whose handlers hold their
 * answer until the test sets a flag, so the test decides how long the server stays silent. The
 * completion lambdas write into locals of the test, guarded by a mutex or an atomic, and the test
 * waits for them before it reads the result.
 */
#include "platform/engine/web_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "tests/support/web_test_support.h"

namespace engine {
namespace {

TEST(WebWorkerTest, ATransferWithAStallLimitFailsWhenTheServerGoesSilent) {
    // Declared before the server, so it is destroyed after it and the handler that reads it by
    // reference can't outlive it.
    std::atomic<bool> release{false};
    testing_support::LoopbackServer server;
    server.Routes().Get("/silent", [&](const auto&, auto& res) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("late", "text/plain");
    });
    server.Start();
    TransferOrder order;
    order.url = server.Url("/silent");
    order.stallSeconds = 1;
    std::mutex mutex;
    std::optional<TransferOutcome> outcome;
    WebWorker::Instance().Start(order, std::make_shared<TransferControl>(), [&](TransferOutcome o) {
        std::lock_guard lock(mutex);
        outcome = std::move(o);
    });
    bool ended = testing_support::Eventually([&] {
        std::lock_guard lock(mutex);
        return outcome.has_value();
    });
    // Set before the assertion, since ASSERT_TRUE leaves the test on failure and the handler would
    // then loop on without end.
    release = true;
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome->result, WebRequestResult::ConnectionError);
    EXPECT_EQ(outcome->responseCode, 0);
}

TEST(WebWorkerTest, StaysBusyUntilEveryCompletionRanIncludingTransfersTheyStart) {
    std::atomic<bool> release{false};
    testing_support::LoopbackServer server;
    server.Routes().Get("/slow", [&](const auto&, auto& res) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("slow", "text/plain");
    });
    server.Routes().Get("/next",
                        [](const auto&, auto& res) { res.set_content("next", "text/plain"); });
    server.Start();
    auto& worker = WebWorker::Instance();
    std::atomic<int> ended{0};
    TransferOrder first;
    first.url = server.Url("/slow");
    worker.Start(first, std::make_shared<TransferControl>(), [&](TransferOutcome) {
        // A completion that starts the next request, as chained calls do.
        TransferOrder next;
        next.url = server.Url("/next");
        worker.Start(next, std::make_shared<TransferControl>(),
                     [&](TransferOutcome) { ended += 10; });
        // The two completions add different amounts, so the sum of 11 shows that each ran once: 1
        // from this one and 10 from the chained one.
        ++ended;
    });
    EXPECT_FALSE(worker.WaitUntilIdle(std::chrono::milliseconds(50)));
    release = true;
    ASSERT_TRUE(worker.WaitUntilIdle(testing_support::Patience));
    EXPECT_EQ(ended, 11) << "idle only once both completions ran";
}

}  // namespace
}  // namespace engine
