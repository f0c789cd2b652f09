/*
 * Exercises the window registry from the outside: handlers are registered, messages are sent or
 * posted to their handles, and the results and the order of arrival are checked. A send runs the
 * handler inside the call, while a post waits in a queue until pumpPending() delivers it. The
 * registration object keeps a window alive, and resetting or destroying it drops the window with
 * its queued messages and timers. Much of the rest covers handlers that call back into the
 * registry while it is delivering, and posts that come from other threads.
 */
#include "platform/window/window_registry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/message_ids.h"

namespace qel::win {
namespace {

// Records what reached each window as "<window name>:<message id>".
class WindowRegistryTest : public ::testing::Test {
protected:
    WindowRegistration recordingWindow(std::string name) {
        // The name is copied into the handler because the parameter is gone by the time a message
        // arrives. Adding 1000 to the id makes a result traceable to its message: id 4 returns
        // 1004.
        return registry.registerWindow([this, name](const WindowMessage& m) -> LResult {
            log.push_back(name + ":" + std::to_string(m.id));
            return LResult(m.id) + 1000;
        });
    }

    // Tests hold their registrations as locals, so these are gone before the registry and the log
    // that the handlers write to.
    WindowRegistry registry;
    std::vector<std::string> log;
};

TEST_F(WindowRegistryTest, SendCallsTheHandlerBeforeReturningAndPassesItsResult) {
    WindowMessage seen;
    auto window = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        seen = m;
        return -7;
    });
    // Parameters are pointer-sized: a full 64-bit value must arrive intact.
    const WParam wide = WParam(0xFEDCBA9876543210ull);
    // The wide value has its top bit set and the last argument is negative, so a cut to 32 bits or
    // a lost sign would show.
    EXPECT_EQ(registry.sendMessage(window.handle(), kTargetEventMessage, wide, -2), -7);
    EXPECT_EQ(seen.window, window.handle());
    EXPECT_EQ(seen.id, kTargetEventMessage);
    EXPECT_EQ(seen.wParam, wide);
    EXPECT_EQ(seen.lParam, -2);
}

TEST_F(WindowRegistryTest, UnknownOrNullHandleGetsZeroAndNoPost) {
    auto window = recordingWindow("a");
    const WindowHandle gone = window.handle();
    // Unregistering first leaves a handle that was once valid, so the loop covers a stale handle
    // as well as a null one.
    window.reset();
    for (WindowHandle handle : {gone, WindowHandle(nullptr)}) {
        EXPECT_EQ(registry.sendMessage(handle, 1, 0, 0), 0);
        EXPECT_FALSE(registry.postMessage(handle, 1, 0, 0));
        EXPECT_FALSE(registry.setTimer(handle, 1, std::chrono::milliseconds(1)));
    }
    EXPECT_TRUE(registry.queueEmpty());
    EXPECT_TRUE(log.empty());
}

// The news an idle event loop needs: work it has to pump for, and only that.
TEST_F(WindowRegistryTest, WakeUpHearsOfPostsAndStartedTimersOnly) {
    // Atomic because the wake-up also runs on the posting thread further down.
    std::atomic<int> wakes = 0;
    registry.setWakeUp([&] { ++wakes; });
    auto window = recordingWindow("a");
    EXPECT_EQ(wakes, 0);
    // None of these three leaves work for a pump: the send is finished on return, there is no
    // timer to kill, and the post has no target.
    registry.sendMessage(window.handle(), 1, 0, 0);
    registry.killTimer(window.handle(), 1);
    registry.postMessage(nullptr, 1, 0, 0);
    EXPECT_EQ(wakes, 0);

    registry.postMessage(window.handle(), 1, 0, 0);
    EXPECT_EQ(wakes, 1);
    registry.setTimer(window.handle(), 1, std::chrono::milliseconds(5));
    EXPECT_EQ(wakes, 2);
    // From another thread too, as posting is allowed there.
    std::thread([&] { registry.postMessage(window.handle(), 2, 0, 0); }).join();
    EXPECT_EQ(wakes, 3);
    // Delivering the two queued messages must not count as new work, or an idle loop would keep
    // waking itself.
    registry.pumpPending();
    EXPECT_EQ(wakes, 3);

    // An empty function removes the wake-up, and posting has to keep working without one.
    registry.setWakeUp({});
    registry.postMessage(window.handle(), 3, 0, 0);
    EXPECT_EQ(wakes, 3);
}

TEST_F(WindowRegistryTest, HandlesAreDistinctAndNeverReused) {
    auto first = recordingWindow("a");
    const WindowHandle old = first.handle();
    // The first window goes before the second is registered, so a registry that recycled freed
    // handles would hand out the old one again.
    first.reset();
    auto second = recordingWindow("b");
    EXPECT_NE(second.handle(), nullptr);
    EXPECT_NE(second.handle(), old);
    EXPECT_FALSE(registry.isWindow(old));
    EXPECT_TRUE(registry.isWindow(second.handle()));
}

TEST_F(WindowRegistryTest, PostedMessagesWaitForThePumpAndKeepTheirOrder) {
    auto a = recordingWindow("a");
    auto b = recordingWindow("b");
    EXPECT_TRUE(registry.postMessage(a.handle(), 1, 0, 0));
    EXPECT_TRUE(registry.postMessage(b.handle(), 2, 0, 0));
    EXPECT_TRUE(registry.postMessage(a.handle(), 3, 0, 0));
    // A send overtakes everything that was posted.
    EXPECT_EQ(registry.sendMessage(b.handle(), 4, 0, 0), 1004);
    EXPECT_EQ(log, (std::vector<std::string>{"b:4"}));
    EXPECT_FALSE(registry.queueEmpty());

    registry.pumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"b:4", "a:1", "b:2", "a:3"}));
    EXPECT_TRUE(registry.queueEmpty());
}

TEST_F(WindowRegistryTest, HandlerMaySendAndPostReentrantly) {
    auto target = recordingWindow("t");
    LResult nested = 0;
    auto relay = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        log.push_back("relay:" + std::to_string(m.id));
        if (m.id == 1) {
            // Posted before the send, yet it arrives last: the log shows t:10 inside relay:1, and
            // t:20 only once the queue is pumped.
            registry.postMessage(target.handle(), 20, 0, 0);
            nested = registry.sendMessage(target.handle(), 10, 0, 0);
            // Sending to itself nests a second call of the same handler.
            registry.sendMessage(m.window, 2, 0, 0);
        }
        return 0;
    });
    registry.sendMessage(relay.handle(), 1, 0, 0);
    EXPECT_EQ(nested, 1010);
    EXPECT_EQ(log, (std::vector<std::string>{"relay:1", "t:10", "relay:2"}));
    registry.pumpPending();
    EXPECT_EQ(log.back(), "t:20");
}

TEST_F(WindowRegistryTest, MessagesPostedDuringAPumpWaitForTheNextOne) {
    int calls = 0;
    WindowRegistration self;
    self = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        // Reposts itself; bounded so a pump that drains new posts fails
        // instead of hanging.
        if (++calls < 50) registry.postMessage(m.window, m.id, 0, 0);
        return 0;
    });
    registry.postMessage(self.handle(), 1, 0, 0);
    // A pump delivers what was queued when it began. The repost made during this call stays
    // queued, so calls is 1 here and 2 after the next pump.
    registry.pumpPending();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(registry.queueEmpty());
    registry.pumpPending();
    EXPECT_EQ(calls, 2);
}

TEST_F(WindowRegistryTest, PumpNestedInAHandlerDeliversTheRestInOrderOnce) {
    auto a = recordingWindow("a");
    auto pumper = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        log.push_back("p:" + std::to_string(m.id));
        // The nested pump takes over what the outer one has not delivered yet, so a:2 and a:3
        // arrive while p:1 is still running and the outer pump finds nothing left to repeat.
        if (m.id == 1) registry.pumpPending();  // a busy loop inside a handler
        return 0;
    });
    registry.postMessage(pumper.handle(), 1, 0, 0);
    registry.postMessage(a.handle(), 2, 0, 0);
    registry.postMessage(a.handle(), 3, 0, 0);
    registry.pumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"p:1", "a:2", "a:3"}));
    EXPECT_TRUE(registry.queueEmpty());
}

TEST_F(WindowRegistryTest, HandlerMayUnregisterItselfDuringDelivery) {
    // Declared ahead of the handler so that the handler can capture it by reference and reset it
    // from inside.
    WindowRegistration self;
    std::string captured = "still alive";
    std::string seenAfterReset;
    int calls = 0;
    // The string is captured by copy and so lives inside the handler object. Reading it after the
    // reset would fail if unregistering destroyed that object at once.
    self = registry.registerWindow([&, captured](const WindowMessage&) -> LResult {
        ++calls;
        self.reset();
        // The handler object (and what it captured) must outlive its own call.
        seenAfterReset = captured;
        return 5;
    });
    const WindowHandle handle = self.handle();
    registry.postMessage(handle, 1, 0, 0);
    registry.postMessage(handle, 2, 0, 0);
    registry.setTimer(handle, 9, std::chrono::milliseconds(1));
    // The send overtakes both posts, so the window is gone before either is delivered and calls
    // stays at 1.
    EXPECT_EQ(registry.sendMessage(handle, 0, 0, 0), 5);
    EXPECT_EQ(seenAfterReset, "still alive");
    EXPECT_FALSE(registry.isWindow(handle));
    // Its queued messages and timers went with it.
    EXPECT_TRUE(registry.queueEmpty());
    // Waits past the 1 ms period, so a timer left behind would be due at the next pump.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    registry.pumpPending();
    EXPECT_EQ(calls, 1);
}

TEST_F(WindowRegistryTest, HandlerMayUnregisterAnotherWindowWithPostsPending) {
    // Resetting the optional destroys the registration, so this case depends on the destructor to
    // unregister the window.
    auto victim = std::make_optional(recordingWindow("v"));
    auto killer = registry.registerWindow([&](const WindowMessage&) -> LResult {
        victim.reset();
        return 0;
    });
    auto after = recordingWindow("after");
    registry.postMessage(killer.handle(), 1, 0, 0);
    registry.postMessage(victim->handle(), 2, 0, 0);
    registry.postMessage(after.handle(), 3, 0, 0);
    // Message 2 is already queued when the first handler removes its window. It has to be dropped
    // without losing message 3 behind it.
    registry.pumpPending();
    EXPECT_EQ(log, (std::vector<std::string>{"after:3"}));
}

TEST_F(WindowRegistryTest, RegistrationMovesAndOutlivesItsRegistry) {
    auto registryGone = std::make_unique<WindowRegistry>();
    WindowRegistration moved;
    {
        // The moved-from object is destroyed at the end of this block, and its destructor must not
        // unregister the window that moved now holds.
        auto original = registryGone->registerWindow([](const WindowMessage&) { return 1; });
        moved = std::move(original);
        EXPECT_FALSE(original);
    }
    ASSERT_TRUE(moved);
    EXPECT_EQ(registryGone->sendMessage(moved.handle(), 1, 0, 0), 1);
    registryGone.reset();
    moved.reset();  // must not touch the destroyed registry
    EXPECT_FALSE(moved);
}

TEST_F(WindowRegistryTest, PostsFromOtherThreadsAllArriveOnThePumpingThread) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // Starting at -1 lets each thread's first number, 0, pass the check for last + 1. A gap, a
    // repeat or a swap within one thread clears ordered, while mixing between threads is allowed.
    std::vector<int> lastFrom(kThreads, -1);
    bool ordered = true;
    int delivered = 0;
    const auto pumpingThread = std::this_thread::get_id();
    bool onPumpingThread = true;
    // The handler changes plain variables without a lock, which works only because handlers run on
    // the thread that pumps.
    auto window = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        onPumpingThread = onPumpingThread && std::this_thread::get_id() == pumpingThread;
        const int from = int(m.wParam);
        const int n = int(m.lParam);
        ordered = ordered && n == lastFrom[from] + 1;
        lastFrom[from] = n;
        ++delivered;
        return 0;
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, since the loop changes t while the thread is
        // running.
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) registry.postMessage(window.handle(), 1, t, i);
        });
    }
    // Pumps while the posters are still at work, so posting and delivery overlap, until 4 * 500 =
    // 2000 messages have come.
    while (delivered < kThreads * kEach) {
        registry.pumpPending();
        if (delivered < kThreads * kEach) std::this_thread::yield();
    }
    for (auto& poster : posters) poster.join();
    // One more pump after all posters have ended would push the count above 2000 if a message had
    // been queued twice.
    registry.pumpPending();
    EXPECT_EQ(delivered, kThreads * kEach);
    EXPECT_TRUE(ordered);
    EXPECT_TRUE(onPumpingThread);
}

}  // namespace
}  // namespace qel::win
