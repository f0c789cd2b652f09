// Reading a trace for the task trace over a core of arrays: the head of at
// most 301 cycles, the rest up to a time, a cancelled read and a trace the
// core cannot give.
#include "addins/rtos/tasktrace/task_trace_reading.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"
#include "tests/addins/rtos/task_trace_hints.h"

#include <gtest/gtest.h>

namespace qel::rtos::test {
namespace {

class TaskTraceReadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFakeTraceCore();
        functions_ = fakeTraceCore().functions();
        reader_.setCore(&functions_);
        reader_.setAccessSize([] { return 1; });
        reader_.setShowError([this] { ++errors_; });
        data_.setNotify(hints_.notify());
    }

    // Task ids 1, 2, 1, 2, ... one write a time unit, each a switch.
    static void alternate(int count) {
        for (int i = 0; i < count; ++i) {
            fakeTraceCore().cycles.push_back(byteWrite(kRunTsk, 1 + i % 2, 10.0 * (i + 1)));
        }
    }

    RtosCoreFunctions functions_;
    TaskTraceData data_;
    TaskTraceReader reader_{data_};
    int errors_ = 0;
    HintCounter hints_;
};

TEST_F(TaskTraceReadingTest, TheHeadThenTheRestUpToATime) {
    struct Case {
        int cycles;
        std::size_t afterHead;
    };
    for (const Case& c : {Case{5, 5}, Case{301, 301}, Case{400, 301}}) {
        fakeTraceCore().cycles.clear();
        alternate(c.cycles);
        reader_.ResetTaskTrace(nullptr);
        ASSERT_EQ(reader_.ReadTraceHead(nullptr), 1) << c.cycles;
        EXPECT_EQ(data_.eventCount(), c.afterHead) << c.cycles;
        double first = 0, last = 0, read = 0;
        ASSERT_EQ(reader_.GetTraceTimes(first, last, read), 1);
        EXPECT_EQ(first, 10);
        EXPECT_EQ(last, 10.0 * c.cycles);
        EXPECT_EQ(read, 10.0 * c.afterHead);
    }
    // Up to a time: cycles after it stay unread.
    EXPECT_EQ(reader_.ReadTraceUpTo(nullptr, 3505), 1);
    EXPECT_EQ(data_.eventCount(), 350u);
    EXPECT_EQ(reader_.ReadTraceUpTo(nullptr, 1e9), 1);
    EXPECT_EQ(data_.eventCount(), 400u);
    EXPECT_EQ(errors_, 0);
}

TEST_F(TaskTraceReadingTest, AStoppedReadKeepsWhatItDecoded) {
    struct Stop final : ComeStopCheck {
        int Check_Stop() override { return ++checks == 3 ? 1 : 0; }
        int checks = 0;
    };
    alternate(320);
    reader_.ResetTaskTrace(nullptr);
    ASSERT_EQ(reader_.ReadTraceHead(nullptr), 1);
    reader_.setStopDialog([] { return std::make_unique<Stop>(); });
    EXPECT_EQ(reader_.ReadTraceUpTo(nullptr, 1e9), 0);
    EXPECT_EQ(data_.eventCount(), 304u);
    EXPECT_EQ(reader_.IsTraceReady(), 1);
}

TEST_F(TaskTraceReadingTest, NoTraceLeavesTheDataEmpty) {
    alternate(3);
    fakeTraceCore().noTrace = true;
    EXPECT_EQ(reader_.ReadTraceHead(nullptr), 0);
    EXPECT_EQ(reader_.IsTraceReady(), 0);
    EXPECT_TRUE(data_.IsEventListEmpty());
    EXPECT_EQ(data_.GetContextCount(), 1);
    EXPECT_EQ(errors_, 0);
    double first = 0, last = 0, read = 0;
    EXPECT_EQ(reader_.GetTraceTimes(first, last, read), 0);
    EXPECT_EQ(reader_.ReadTraceUpTo(nullptr, 100), 0);
}

}  // namespace
}  // namespace qel::rtos::test
