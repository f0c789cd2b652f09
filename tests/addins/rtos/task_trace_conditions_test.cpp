// The task trace's trace programming over a core of arrays: set, checked,
// refused for 4-byte variables, damaged one value at a time, and the
// user's settings given back.
#include "addins/rtos/tasktrace/task_trace_conditions.h"
#include "tests/addins/rtos/kernel_trace_fakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qel::rtos::test {
namespace {

constexpr std::uint32_t kWatchedPidAddress = 0x4001;

// Each test starts from an emptied fake core, because fakeTraceCore() hands out one object that
// all tests share. conditions_ gets the address of functions_, so functions_ is declared first and
// destroyed last.
class TaskTraceConditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetFakeTraceCore();
        functions_ = fakeTraceCore().functions();
        conditions_.setCore(&functions_);
    }
    RtosCoreFunctions functions_;
    TaskTraceConditions conditions_;
};

TEST_F(TaskTraceConditionsTest, SetCheckedAndDamaged) {
    ASSERT_EQ(conditions_.SetTaskTraceConditions(kWatchedPidAddress, 2), 1);
    // Comparing the whole vector pins the order as well as the set of calls: an extra, missing or
    // swapped call fails here.
    EXPECT_EQ(fakeTraceCore().calls,
              (std::vector<std::string>{"Rm", "rp_mode", "ev_data 0", "write_condition", "Logic"}));
    EXPECT_EQ(fakeTraceCore().logicBlock, 6);
    EXPECT_EQ(conditions_.AreTaskTraceConditionsSet(kWatchedPidAddress, 2), 1);
    EXPECT_EQ(conditions_.AreTaskTraceConditionsSet(kWatchedPidAddress, 1), 0);  // another width
    EXPECT_EQ(conditions_.AreTaskTraceConditionsSet(kWatchedPidAddress + 1, 2), 0);

    struct Case {
        const char* what;
        std::function<void(FakeTraceCore&)> damage;
    };
    const Case cases[] = {
        {"stop/continue", [](FakeTraceCore& c) { c.rm = '1'; }},
        {"address", [](FakeTraceCore& c) { c.eventTable[1] = 0x4002; }},
        {"access kind", [](FakeTraceCore& c) { c.eventTable[1 + 6] = '2'; }},
        {"width", [](FakeTraceCore& c) { c.eventTable[1 + 8] = '0'; }},
        {"write condition", [](FakeTraceCore& c) { c.masks[0] = 3; }},
    };
    // Setting the conditions anew in each round wipes out the previous damage, so a 0 from the
    // check can only come from the one value just changed.
    for (const Case& c : cases) {
        ASSERT_EQ(conditions_.SetTaskTraceConditions(kWatchedPidAddress, 2), 1);
        c.damage(fakeTraceCore());
        EXPECT_EQ(conditions_.AreTaskTraceConditionsSet(kWatchedPidAddress, 2), 0) << c.what;
    }
}

// Saving must come before the refused set, since that call has already touched the stop/continue
// flag and the mode when it returns 0.
TEST_F(TaskTraceConditionsTest, FourBytesAreRefusedAndTheUsersSettingsComeBack) {
    fakeTraceCore().rm = '1';
    fakeTraceCore().rpMode = 265;
    ASSERT_EQ(conditions_.SaveTaskTraceSettings(), 1);
    EXPECT_EQ(conditions_.SetTaskTraceConditions(kWatchedPidAddress, 4), 0);
    // The list ends before "ev_data 0", so the refusal leaves the event table unwritten. It also
    // shows that saving adds no entry of its own.
    EXPECT_EQ(fakeTraceCore().calls, (std::vector<std::string>{"Rm", "rp_mode"}));
    // The mode has moved from the user's 265 to 268 despite the refusal, which gives the restore
    // below something real to undo.
    EXPECT_EQ(conditions_.GetTraceMode(), 268);
    EXPECT_EQ(conditions_.AreTaskTraceConditionsSet(kWatchedPidAddress, 4), 0);
    ASSERT_EQ(conditions_.RestoreTaskTraceSettings(), 1);
    EXPECT_EQ(fakeTraceCore().rm, '1');
    EXPECT_EQ(fakeTraceCore().rpMode, 265);
}

}  // namespace
}  // namespace qel::rtos::test
