/*
 * Checks when window timers come due and how the pump delivers them. Most tests set a timer, move
 * a fake clock forward by hand and pump, then compare the recorded timer ids, so no real waiting
 * is involved. A due timer reaches the handler as a timer message with its id in wParam, and only
 * while pumping. The last test runs on the real clock instead, with bounds that leave room for a
 * slow machine.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/window/message_ids.h"
#include "platform/window/window_registry.h"

namespace qel::win {
namespace {

using namespace std::chrono_literals;
using Clock = WindowRegistry::Clock;

// Timers read a clock the test moves, so periods and lateness are exact.
class WindowTimerTest : public ::testing::Test {
protected:
    WindowRegistration timerWindow() {
        // Only timer messages are recorded, but lParam is checked to be zero on whatever arrives.
        return registry.registerWindow([this](const WindowMessage& m) -> LResult {
            if (m.id == kTimerMessage) fired.push_back(m.wParam);
            EXPECT_EQ(m.lParam, 0);
            return 0;
        });
    }
    void advance(Clock::duration d) { now += d; }

    // Declared before the registry, whose clock function reads it: members are built in order and
    // destroyed in reverse, so the time exists for as long as the registry does.
    Clock::time_point now{};
    WindowRegistry registry{[this] { return now; }};
    std::vector<WParam> fired;
};

TEST_F(WindowTimerTest, FiresThroughThePumpOncePerPeriod) {
    auto window = timerWindow();
    ASSERT_TRUE(registry.setTimer(window.handle(), 17, 10ms));
    advance(9ms);
    EXPECT_TRUE(registry.queueEmpty());
    registry.pumpPending();
    EXPECT_TRUE(fired.empty());

    advance(1ms);
    // A due timer counts as pending work even though nothing was posted, so the queue stops being
    // empty at exactly 10 ms.
    EXPECT_FALSE(registry.queueEmpty());
    EXPECT_TRUE(fired.empty());  // due is not delivered: only the pump delivers
    registry.pumpPending();
    EXPECT_EQ(fired, std::vector<WParam>{17});
    registry.pumpPending();  // not due again until the next period
    EXPECT_EQ(fired.size(), 1u);
    advance(10ms);
    registry.pumpPending();
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(WindowTimerTest, LatePumpDeliversOnceAndKeepsThePhase) {
    auto window = timerWindow();
    registry.setTimer(window.handle(), 1, 10ms);
    advance(55ms);  // five periods missed
    registry.pumpPending();
    // The second pump at the same time shows that the missed periods are dropped, not made up one
    // per pump.
    registry.pumpPending();
    EXPECT_EQ(fired.size(), 1u);
    // Next due at 60 ms from the start, not 55 + 10.
    advance(4ms);
    registry.pumpPending();
    EXPECT_EQ(fired.size(), 1u);
    advance(1ms);
    registry.pumpPending();
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(WindowTimerTest, KillStopsAndResetRestartsThePeriod) {
    auto window = timerWindow();
    registry.setTimer(window.handle(), 1, 10ms);
    registry.setTimer(window.handle(), 2, 10ms);
    advance(8ms);
    registry.setTimer(window.handle(), 2, 10ms);  // restarts: now due at 18 ms
    EXPECT_TRUE(registry.killTimer(window.handle(), 1));
    EXPECT_FALSE(registry.killTimer(window.handle(), 1));
    EXPECT_FALSE(registry.killTimer(window.handle(), 99));
    // Now at 10 ms, when both timers would first have been due: timer 1 has been killed and timer
    // 2 restarted, so nothing fires until 18 ms.
    advance(2ms);
    registry.pumpPending();
    EXPECT_TRUE(fired.empty());
    advance(8ms);
    registry.pumpPending();
    EXPECT_EQ(fired, std::vector<WParam>{2});
}

// An idle loop sleeps until the earliest timer, also one already late.
TEST_F(WindowTimerTest, NextDueIsTheEarliestTimerAndFollowsKillAndDelivery) {
    auto window = timerWindow();
    EXPECT_EQ(registry.nextTimerDue(), std::nullopt);
    const Clock::time_point start = now;
    registry.setTimer(window.handle(), 1, 30ms);
    registry.setTimer(window.handle(), 2, 10ms);
    EXPECT_EQ(registry.nextTimerDue(), start + 10ms);
    advance(25ms);
    EXPECT_EQ(registry.nextTimerDue(), start + 10ms);  // late is still next
    registry.pumpPending();
    // Delivery at 25 ms moves timer 2 along its own steps of 10, 20 and 30 ms, skipping those
    // already past.
    EXPECT_EQ(registry.nextTimerDue(), start + 30ms);  // timer 2 moved to 30 ms too
    registry.killTimer(window.handle(), 1);
    registry.killTimer(window.handle(), 2);
    EXPECT_EQ(registry.nextTimerDue(), std::nullopt);
}

TEST_F(WindowTimerTest, TimerKilledByAnEarlierDeliveryInTheSamePumpStaysQuiet) {
    WindowRegistration window;
    window = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        fired.push_back(m.wParam);
        // Timer 2 is already due when this runs, so the pump has to check that a timer still
        // exists just before delivering it.
        registry.killTimer(m.window, 2);
        return 0;
    });
    registry.setTimer(window.handle(), 1, 5ms);
    registry.setTimer(window.handle(), 2, 6ms);
    advance(10ms);  // both due; timer 1 is earlier and kills timer 2
    registry.pumpPending();
    EXPECT_EQ(fired, std::vector<WParam>{1});
}

TEST_F(WindowTimerTest, PumpNestedInATimerHandlerDeliversEachDueTimerOnce) {
    WindowRegistration window;
    window = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        fired.push_back(m.wParam);
        // Timer 1 must no longer count as due once its handler runs, or this inner pump would fire
        // it again. At 10 ms its 5 ms steps have reached the present, so its next turn has to be
        // later than now.
        if (m.wParam == 1) registry.pumpPending();  // a busy loop inside a timer
        return 0;
    });
    registry.setTimer(window.handle(), 1, 5ms);
    registry.setTimer(window.handle(), 2, 6ms);
    advance(10ms);
    registry.pumpPending();
    EXPECT_EQ(fired, (std::vector<WParam>{1, 2}));
}

TEST_F(WindowTimerTest, PostedMessagesComeBeforeDueTimers) {
    std::vector<MessageId> order;
    auto window = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        order.push_back(m.id);
        return 0;
    });
    registry.setTimer(window.handle(), 1, 1ms);
    advance(1ms);
    // The timer was due before this post was made, yet the post is delivered first: arrival time
    // does not decide between the two kinds.
    registry.postMessage(window.handle(), kUserMessage, 0, 0);
    registry.pumpPending();
    EXPECT_EQ(order, (std::vector<MessageId>{kUserMessage, kTimerMessage}));
}

TEST(WindowTimerRealClock, TinyPeriodFiresAfterItsPeriodAndStopsAfterKill) {
    WindowRegistry registry;
    int fired = 0;
    auto window = registry.registerWindow([&](const WindowMessage& m) -> LResult {
        if (m.id == kTimerMessage && m.wParam == 3) ++fired;
        return 0;
    });
    // Taken before the timer is set, so the time measured from here cannot be shorter than the
    // timer's own wait.
    const auto start = Clock::now();
    ASSERT_TRUE(registry.setTimer(window.handle(), 3, 2ms));
    registry.pumpPending();
    EXPECT_EQ(fired, 0);
    // The one second limit turns a timer that never fires into a failed check instead of a hang.
    while (fired == 0 && Clock::now() - start < 1s) {
        registry.pumpPending();
        std::this_thread::sleep_for(200us);
    }
    EXPECT_EQ(fired, 1);
    EXPECT_GE(Clock::now() - start, 2ms);

    registry.killTimer(window.handle(), 3);
    // Longer than two periods, so a timer that survived the kill would be due by now.
    std::this_thread::sleep_for(5ms);
    EXPECT_TRUE(registry.queueEmpty());
    registry.pumpPending();
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace qel::win
