/*
 * Pins down how Event treats listeners that come and go. Changes made during an invocation are
 * checked through the order of recorded calls, and connections are checked against both lifetimes,
 * the holder's and the event's.
 */
#include "platform/engine/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(EventTest, ListenersChangedDuringInvokeTakeEffectAsDocumented) {
    Event<int> event;
    std::vector<std::string> calls;
    // Captured by reference, because the first listener is added before the second one has an id.
    ListenerId second = 0;
    event.AddListener([&](int v) {
        calls.push_back("first " + std::to_string(v));
        event.RemoveListener(second);  // not called any more, even in this invocation
        event.AddListener([&](int w) { calls.push_back("late " + std::to_string(w)); });
    });
    second = event.AddListener([&](int v) { calls.push_back("second " + std::to_string(v)); });

    event.Invoke(1);
    // Runs the "late" listener added by Invoke(1) and adds another, which stays silent until a
    // further call; hence a single "late 2".
    event.Invoke(2);

    EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST(EventTest, ScopedConnectionEndsWithItsHolderAndMayOutliveTheEvent) {
    int calls = 0;
    // Declared outside the event's block so that it is still connected when the event is
    // destroyed.
    ScopedConnection outliving;
    {
        Event<> event;
        {
            auto connection = event.Connect([&] { ++calls; });
            event.Invoke();
        }
        event.Invoke();
        EXPECT_FALSE(event.HasListeners());
        outliving = event.Connect([&] { ++calls; });
    }
    outliving.Disconnect();  // the event is gone; nothing happens
    EXPECT_EQ(calls, 1);
}

TEST(EventTest, InvokeWithoutListenersIsANoOp) {
    Event<std::string> event;
    EXPECT_FALSE(event.HasListeners());
    event.Invoke("nobody");
}

}  // namespace
}  // namespace engine
