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
    std::atomic<bool> release{false};
    testing_support::LoopbackServer server;
    server.Routes().Get("/silent", [&](const auto&, auto& res) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content("late", "text/plain");
    });
    server.Start();
    TransferSpec spec;
    spec.url = server.Url("/silent");
    spec.stallSeconds = 1;
    std::mutex mutex;
    std::optional<TransferOutcome> outcome;
    WebWorker::Instance().Start(spec, std::make_shared<TransferControl>(), [&](TransferOutcome o) {
        std::lock_guard lock(mutex);
        outcome = std::move(o);
    });
    bool ended = testing_support::Eventually([&] {
        std::lock_guard lock(mutex);
        return outcome.has_value();
    });
    release = true;
    ASSERT_TRUE(ended);
    EXPECT_EQ(outcome->result, WebRequestResult::ConnectionError);
    EXPECT_EQ(outcome->responseCode, 0);
}

}  // namespace
}  // namespace engine
