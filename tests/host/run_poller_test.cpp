// The 10 ms run poll over a clock the test moves: the monitor is asked at
// most once per sampling interval, never while its answers are held, and
// every tick that finds the target running raises the periodic event.
#include "host/frame/mainframe/run_poller.h"
#include "host/frame/app/run_state.h"
#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <vector>

namespace qel::host::test {
namespace {

struct PollRecord {
    std::uint32_t now = 0;
    std::int32_t interval = 500;
    bool held = false;
    // What the monitor answers and what the cache holds.
    std::int32_t target = kTargetStopped;
    std::int32_t cached = kTargetStopped;
    int queries = 0;
    int ticks = 0;
    int updates = 0;
    std::vector<int> shown;
};

RunPoller pollerOver(PollRecord& r) {
    RunPollerPort port;
    port.now = [&r] { return r.now; };
    port.samplingInterval = [&r] { return r.interval; };
    port.queryHeld = [&r] { return r.held; };
    port.checkRun = [&r](bool force) {
        if (force) {
            ++r.queries;
            r.cached = r.target;
        }
        return r.cached;
    };
    port.showRunState = [&r](int running) { r.shown.push_back(running); };
    port.raiseTick = [&r] { ++r.ticks; };
    port.commandUpdate = [&r] { ++r.updates; };
    return RunPoller(port);
}

TEST(RunPoller, AsksTheMonitorOncePerSamplingInterval) {
    PollRecord r;
    r.now = 1000;
    RunPoller poller = pollerOver(r);
    r.cached = r.target = kTargetRunning;
    // One second of 10 ms ticks.
    for (int tick = 0; tick < 100; ++tick, r.now += 10) poller.tick();
    EXPECT_EQ(r.queries, 2);
    EXPECT_EQ(r.ticks, 100);
    EXPECT_EQ(r.updates, 100);
    // The first poll after the stop shows the run text at once.
    EXPECT_EQ(r.shown, std::vector<int>{1});

    r.target = kTargetStopped;
    for (int tick = 0; tick < 60; ++tick, r.now += 10) poller.tick();
    EXPECT_EQ(r.shown, (std::vector<int>{1, 0}));
    EXPECT_EQ(poller.lastRunState(), kTargetStopped);
    // Once the cache says stopped, no more periodic events.
    const int ticks = r.ticks;
    poller.tick();
    EXPECT_EQ(r.ticks, ticks);
}

// Ticks that come while target work is under way (a download's progress,
// a step's wait) neither ask nor raise the periodic event, whose windows
// would read memory; the first tick after the work asks at once.
TEST(RunPoller, TicksInsideTargetWorkWaitForItsEnd) {
    PollRecord r;
    r.now = 1000;
    r.cached = r.target = kTargetRunning;
    RunPoller poller = pollerOver(r);
    {
        const win::TargetTurn work;
        for (int tick = 0; tick < 100; ++tick, r.now += 10) poller.tick();
    }
    EXPECT_EQ(r.queries, 0);
    EXPECT_EQ(r.ticks, 0);
    EXPECT_EQ(r.updates, 0);
    EXPECT_TRUE(r.shown.empty());
    poller.tick();
    EXPECT_EQ(r.queries, 1);
    EXPECT_EQ(r.ticks, 1);
    EXPECT_EQ(r.shown, std::vector<int>{1});
}

TEST(RunPoller, FreeRunModeAndLoadingAnswerFromTheCache) {
    PollRecord r;
    r.now = 1000;
    r.held = true;
    r.cached = r.target = kTargetRunning;
    RunPoller poller = pollerOver(r);
    for (int tick = 0; tick < 200; ++tick, r.now += 10) poller.tick();
    EXPECT_EQ(r.queries, 0);
    EXPECT_EQ(r.ticks, 200);
    // The state the cache gave still reaches the pane.
    EXPECT_EQ(r.shown, std::vector<int>{1});
}

TEST(RunPoller, AClockThatWrapsStillPolls) {
    PollRecord r;
    r.interval = 100;
    r.now = 0xFFFFFF00u;
    RunPoller poller = pollerOver(r);
    poller.tick();
    EXPECT_EQ(r.queries, 1);
    // 80 ms after the last poll: too early.
    r.now = 0xFFFFFF50u;
    poller.tick();
    EXPECT_EQ(r.queries, 1);
    // 272 ms after it, across the wrap: due, although the clock now reads
    // less than the last poll.
    r.now = 0x00000010u;
    poller.tick();
    EXPECT_EQ(r.queries, 2);
}

}  // namespace
}  // namespace qel::host::test

namespace qel::host::test {
namespace {

TEST(RunPoller, AStopHeardAsAnEventLetsTheNextRunShowAtOnce) {
    PollRecord r;
    r.now = 1000;
    r.cached = r.target = kTargetRunning;
    RunPoller poller = pollerOver(r);
    poller.tick();
    EXPECT_EQ(r.shown, std::vector<int>{1});
    // Stopped by a command: the poll never saw the stop.
    poller.noteStopped();
    r.now += 1000;
    poller.tick();
    EXPECT_EQ(r.shown, (std::vector<int>{1, 1}));
}

}  // namespace
}  // namespace qel::host::test
