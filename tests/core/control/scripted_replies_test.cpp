// Replies no simulated board gives: a monitor that sends more measured values
// than were asked for, a protection area that does not move the enumeration
// on, and a failed stop command. A scripted link plays the monitor.
#include "core/api/in2.h"
#include "core/target/control/target_control.h"
#include "core/target/error_state.h"
#include "core/target/monitor/core_wiring.h"
#include "tests/core/monitor/protocol_monitor.h"

#include <gtest/gtest.h>

namespace qel::test {
namespace {

using core::errorState;
using core::monitor::MonitorState;

class ScriptedReplies : public ::testing::Test {
protected:
    void SetUp() override {
        auto& m = core::control::targetControl().monitor();
        link_.setMarkReading(core::monitor::test::ScriptedMonitor::MarkReading::Answers);
        link_.partsApart = true;
        m.context.protocol.setLink(&link_);
        m.context.protocol.setTicks({[this] { return clock_ += 1000; }, [] {}});
        m.context.state = MonitorState{};
        m.context.state[MonitorState::HighFunctionTarget] = 1;
        errorState().clear();
    }
    void TearDown() override {
        // The clock reads this fixture, which goes: the next test's link
        // waits on the core's own again.
        core::control::targetControl().monitor().context.protocol.setTicks(core::monitor::coreTicks());
        core::control::targetControl().attachLink();
    }

    core::monitor::test::ProtocolMonitor link_;
    std::uint32_t clock_ = 0;
};

TEST_F(ScriptedReplies, MoreMeasuredValuesThanAskedForAreRefused) {
    link_.send("(0000000010100000000202)");
    double values[1] = {-1};
    EXPECT_EQ(IN2_Get_perf_data('0', 1, 1, 1, values), 0);
    EXPECT_EQ(errorState().error(), 16231u);
    EXPECT_EQ(values[0], -1);
    // Exactly as many are taken.
    link_.send("(00000000101)");
    ASSERT_EQ(IN2_Get_perf_data('0', 1, 1, 1, values), 1);
    EXPECT_EQ(values[0], 257.0);
}

TEST_F(ScriptedReplies, AProtectionAreaThatDoesNotAdvanceFails) {
    std::uint32_t end = 0;
    char attribute = 0;
    std::int32_t status = 0;
    link_.send("(0000FFF7)");
    ASSERT_EQ(IN2_Get_protect(&end, &attribute, &status, 275), 1);
    EXPECT_EQ(end, 0xFFFu);
    // The next area starts at 001000 and cannot end before that.
    for (const char* reply : {"(00007FF7)", "(0000FFF7)"}) {
        errorState().clear();
        link_.send(reply);
        EXPECT_EQ(IN2_Get_protect(&end, &attribute, &status, 276), 0) << reply;
        EXPECT_EQ(errorState().error(), 16231u) << reply;
    }
    EXPECT_NE(link_.allSent().find("2A001000"), std::string::npos);
}

TEST_F(ScriptedReplies, AFailedStopCommandFailsTheBreakReason) {
    link_.send("(Q)");
    std::int32_t first = 1, second = 1, third = 1;
    EXPECT_EQ(IN2_Get_Break_reason(&first, &second, &third), 0);
    EXPECT_EQ(errorState().error(), 16252u);
    EXPECT_EQ(first + second + third, 0);
}

}  // namespace
}  // namespace qel::test
