#include "core/api/evt.h"
#include "core/api/qdb.h"
#include "core/target/busy_wait_pump.h"
#include "fake_pump.h"
#include "platform/window/target_turn.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using qel::core::BusyWaitPump;
using qel::test::FakePump;

// A pump whose clock moves 10 ms with every delivered message.
struct TimedPump {
    explicit TimedPump(std::chrono::milliseconds limit)
        : busy([this] { return std::uint32_t(now.count()); }, [this, limit] {
              ++limitReads;
              return limit;
          }) {}
    void post(int count, std::function<void()> action = {}) {
        for (int i = 0; i < count; ++i) {
            fake.post([this, action] {
                now += 10ms;
                if (action) action();
            });
        }
    }
    std::chrono::milliseconds now{0xFFFFFFF0};  // wraps during the run
    int limitReads = 0;
    FakePump fake;
    BusyWaitPump busy;
};

TEST(BusyWaitPump, EndsWhenTheQueueRunsDry) {
    TimedPump pump(200ms);
    pump.post(3);
    EXPECT_FALSE(pump.busy.run(pump.fake));
    EXPECT_EQ(pump.fake.delivered, 3);
}

TEST(BusyWaitPump, EndsWhenTheTimeLimitHasPassed) {
    TimedPump pump(50ms);
    pump.post(20);
    EXPECT_FALSE(pump.busy.run(pump.fake));
    EXPECT_EQ(pump.fake.delivered, 5);
    EXPECT_EQ(pump.fake.queue.size(), 15u);
    EXPECT_FALSE(pump.busy.run(pump.fake));
    EXPECT_EQ(pump.limitReads, 1);  // the limit is read once only
}

TEST(BusyWaitPump, ALimitOfZeroReturnsAfterTheFirstMessage) {
    TimedPump pump(0ms);
    pump.fake.endless = true;
    EXPECT_FALSE(pump.busy.run(pump.fake));
    EXPECT_EQ(pump.fake.delivered, 1);
}

TEST(BusyWaitPump, ReportsAStopGivenToTheWorkByAHandlerAndForgetsIt) {
    const qel::win::TargetTurn work;
    TimedPump pump(200ms);
    pump.post(1);
    pump.post(1, [] { qel::win::requestStop(); });
    pump.post(5);
    EXPECT_TRUE(pump.busy.run(pump.fake));
    EXPECT_EQ(pump.fake.delivered, 2);
    EXPECT_FALSE(pump.busy.run(pump.fake));
}

// A STOP given in another of the work's pumps (the link's wait, a box) is
// seen by the next run, even with nothing left to deliver.
TEST(BusyWaitPump, AStopGivenBeforeTheRunIsTakenAtOnce) {
    FakePump fake;
    const qel::win::TargetTurn work;
    EVT_Cancel();
    EXPECT_EQ(QDB_EventLoop(), 1);
    fake.post([] {});
    EXPECT_EQ(QDB_EventLoop(), 0);
}

// A STOP given with no work under way and nothing running stops nothing,
// and is not kept to cut a later wait short.
TEST(BusyWaitPump, AStopWithNoWorkUnderWayIsNotKeptForLaterWork) {
    FakePump fake;
    EVT_Cancel();
    fake.post([] {});
    const qel::win::TargetTurn later;
    EXPECT_EQ(QDB_EventLoop(), 0);
}

}  // namespace
