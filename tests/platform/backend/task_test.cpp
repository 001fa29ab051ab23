/*
 * Drives tasks by hand through TaskCompletionSource and checks what their continuations, groups
 * and exceptions then show. A source ends its task once, the continuation waits in the main-thread
 * queue until a frame runs, and its return value, exception or cancellation ends the task that
 * follows. Tests with continuations therefore need a live scene and a frame between the end and
 * the check. WhenAll needs neither and ends together with its last member.
 */
#include "platform/backend/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/service_exception.h"
#include "platform/backend/task_completion_source.h"
#include "platform/backend/when_all.h"
#include "platform/engine/object.h"
#include "tests/support/test_scene.h"

namespace backend {
namespace {

// Turns a task's state into one comparable text. Result is read only after the other ends are
// ruled out, because it throws for a failed or cancelled task. Of a failure only the first inner
// message is shown.
std::string Outcome(const Task<int>& task) {
    if (task.IsCanceled()) return "cancelled";
    if (task.IsFaulted()) return "failed: " + task.Exception()->InnerExceptions()[0]->Message();
    if (task.IsCompletedSuccessfully()) return "completed: " + std::to_string(task.Result());
    return "running";
}

TEST(TaskTest, ContinuationRunsOnTheMainThreadQueueAfterEachKindOfEnd) {
    const struct {
        const char* name;
        void (*end)(const TaskCompletionSource<int>&);
        const char* seen;
    } cases[] = {
        {"completed", [](const auto& s) { s.TrySetResult(7); }, "completed: 7"},
        {"failed",
         [](const auto& s) { s.TrySetException(std::make_shared<ServiceException>(12, "wrong")); },
         "failed: wrong"},
        {"cancelled", [](const auto& s) { s.TrySetCanceled(); }, "cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh scene, so no continuation queued by an earlier row can run in this
        // one.
        testing_support::TestScene scene;
        TaskCompletionSource<int> source;
        std::vector<std::string> seen;
        auto next = source.GetTask().ContinueWithOnMainThread([&](const Task<int>& t) {
            seen.push_back(Outcome(t));
            return 1;
        });
        c.end(source);
        // A second end does not count.
        EXPECT_FALSE(source.TrySetResult(8));
        EXPECT_TRUE(seen.empty()) << "ran before the queue drained";
        scene.RunFrames(1);
        EXPECT_EQ(seen, std::vector<std::string>{c.seen});
        // The following task completes with 1 in all three rows: a continuation that returns
        // normally succeeds even if the task before it failed or was cancelled.
        EXPECT_EQ(next.Result(), 1);
    }
}

TEST(TaskTest, ContinuationOfAnEndedTaskAndAThrowingContinuation) {
    testing_support::TestScene scene;
    // The result 3 travels on as the error code, which shows that the exception caught from the
    // continuation is the one kept, wrapped in an AggregateException.
    auto failed = CompletedTask<int>(3).ContinueWithOnMainThread(
        [](const Task<int>& t) -> int { throw ServiceException(t.Result(), "thrown"); });
    scene.RunFrames(1);
    ASSERT_TRUE(failed.IsFaulted());
    auto inner = std::dynamic_pointer_cast<const ServiceException>(
        failed.Exception()->InnerExceptions().at(0));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->ErrorCode(), 3);
    // Reading the result of a failed task throws its failure, of a cancelled one too.
    EXPECT_THROW((void)failed.Result(), AggregateException);
    EXPECT_THROW((void)CanceledTask<int>().Result(), Exception);
}

TEST(TaskTest, ContinuationOfAGoneOwnerIsDroppedAndItsTaskCancelled) {
    testing_support::TestScene scene;
    auto* owner = scene.CreateObject("Owner");
    TaskCompletionSource<void> source;
    bool ran = false;
    auto next = source.GetTask().ContinueWithOnMainThread(engine::WeakRef(owner),
                                                          [&](const Task<void>&) { ran = true; });
    // The owner is destroyed and a frame runs before the source ends, so the continuation finds
    // its owner gone when its turn comes.
    engine::Destroy(owner);
    scene.RunFrames(1);
    source.TrySetResult();
    scene.RunFrames(1);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(next.IsCanceled());

    // The counterpart with a living owner: it shows that the weak reference alone does not keep a
    // continuation from running.
    auto* alive = scene.CreateObject("Alive");
    CompletedTask<void>().ContinueWithOnMainThread(engine::WeakRef(alive),
                                                   [&](const Task<void>&) { ran = true; });
    scene.RunFrames(1);
    EXPECT_TRUE(ran);
}

TEST(WhenAllTest, EndsOnceAllEnded) {
    const struct {
        const char* name;
        std::vector<std::string> ends;  // "v<n>", "fail<n>", "cancel"
        std::string outcome;
    } cases[] = {
        {"all complete, values in group order", {"v1", "v2", "v3"}, "completed 1,2,3"},
        {"any failure fails, inner exceptions in group order",
         {"v1", "fail2", "cancel", "fail4"},
         "failed 2,4"},
        {"a cancellation without failure cancels", {"v1", "cancel"}, "cancelled"},
        {"an empty group completes", {}, "completed "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TaskCompletionSource<int>> sources(c.ends.size());
        std::vector<Task<int>> tasks;
        for (const auto& s : sources) tasks.push_back(s.GetTask());
        auto all = WhenAll(tasks);
        // End them back to front: the group's order is the order of the list.
        for (std::size_t i = c.ends.size(); i-- > 0;) {
            // Checked before each end, so an early failure must not end the group. In the second
            // row fail4 goes first, and the group still waits for the other three.
            EXPECT_FALSE(all.IsCompleted() && !c.ends.empty());
            const auto& end = c.ends[i];
            if (end == "cancel") {
                sources[i].TrySetCanceled();
            } else if (end.rfind("fail", 0) == 0) {
                // The digits after the word become the message, so "fail2" is later recognised as
                // "2" in the outcome.
                sources[i].TrySetException(std::make_shared<ServiceException>(1, end.substr(4)));
            } else {
                sources[i].TrySetResult(std::stoi(end.substr(1)));
            }
        }
        std::string outcome;
        if (all.IsCompletedSuccessfully()) {
            outcome = "completed ";
            for (int v : all.Result())
                outcome += std::to_string(v) + (v == all.Result().back() ? "" : ",");
        } else if (all.IsFaulted()) {
            outcome = "failed ";
            for (const auto& e : all.Exception()->InnerExceptions()) outcome += e->Message() + ",";
            // Each message added a comma, so "2,4," loses its last character here.
            outcome.pop_back();
        } else if (all.IsCanceled()) {
            outcome = "cancelled";
        }
        EXPECT_EQ(outcome, c.outcome);
    }
}

// The outer text adds the first inner message in brackets, then each level follows after an arrow
// with its type name, down to the innermost cause.
TEST(ExceptionTest, FullTextNamesEveryInnerException) {
    AggregateException error({std::make_shared<Exception>(
        "wrapper", std::make_shared<ServiceException>(8, "EMAIL_EXISTS"))});
    EXPECT_EQ(error.ToString(),
              "backend::AggregateException: One or more errors occurred. (wrapper) ---> "
              "backend::Exception: wrapper ---> backend::ServiceException: EMAIL_EXISTS");
}

}  // namespace
}  // namespace backend
