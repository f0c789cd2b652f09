// Registers, breakpoints and run control against a small program that
// qelvarsim executes: a loop that calls a function.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/api/qdb.h"
#include "core/target/error_state.h"
#include "core/target/monitor/monitor.h"
#include "core/target/target_work_gate.h"
#include "platform/window/target_turn.h"
#include "tests/support/counting_monitor_link.h"
#include "tests/support/slowed_process.h"
#include "tests/support/target_fixture.h"

#include <algorithm>
#include <array>
#include <optional>

namespace qel::test {
namespace {

using core::errorState;

class RunTest : public TargetTest {
protected:
    std::uint32_t reg(std::int32_t number) {
        std::uint32_t value = 0;
        EXPECT_EQ(IN1_Get_reg(number, nullptr, &value, nullptr), 1) << errorState().error();
        return value;
    }
    std::uint32_t pc() {
        std::uint32_t value = 0;
        EXPECT_EQ(IN1_Get_PC(&value), 1) << errorState().error();
        return value;
    }
};

TEST_P(RunTest, EveryRegisterIsWrittenAndReadBackWithItsWidth) {
    ASSERT_TRUE(connect({}));
    for (std::int32_t n = 0; n < 36; ++n) {
        const char* name = nullptr;
        std::uint32_t value = 0;
        std::int32_t digits = 0;
        ASSERT_EQ(IN1_Get_reg(n, &name, &value, &digits), 1);
        const std::uint32_t wanted = digits == 6 ? 0x123456u - std::uint32_t(n) : (n == 24 || n == 25 ? 0x5Au : 0x1234u + std::uint32_t(n));
        const auto before = eventCount();
        ASSERT_EQ(IN1_Put_reg(n, std::int32_t(wanted)), 1) << name << " " << errorState().error();
        EXPECT_EQ(eventsSince(before), (std::vector<std::int32_t>{n == 19 ? 1008 : 1007})) << name;
        EXPECT_EQ(reg(n), wanted) << name;
    }
    // Read back from the target, not from the host copy.
    core::monitor::monitor().context.state[core::monitor::MonitorState::RegistersValid] = 0;
    EXPECT_EQ(reg(24), 0x5Au);
    EXPECT_EQ(reg(17), 0x123456u - 17);
    // A negative value that fits the width is cut to it; one that does not is refused.
    ASSERT_EQ(IN1_Put_reg(24, -16), 1);
    EXPECT_EQ(reg(24), 0xF0u);
    const auto before = eventCount();
    EXPECT_EQ(IN1_Put_reg(0, 0x12345), 0);
    EXPECT_EQ(errorState().error(), 6608u);
    EXPECT_TRUE(hasEvent(1007, before));
    std::int32_t number = 0;
    EXPECT_EQ(IN1_Str_to_reg_no("pc", &number), 1);
    EXPECT_EQ(number, 19);
}

TEST_P(RunTest, TwoRegisterReadsInARowSendOneCommand) {
    ASSERT_TRUE(connect({}));
    core::monitor::monitor().context.state[core::monitor::MonitorState::RegistersValid] = 0;
    resetFramesSent();
    reg(0);
    reg(19);
    EXPECT_EQ(framesSent(), 1u);
}

TEST_P(RunTest, ABreakpointStopsTheProgramThenStepAndReturn) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    EXPECT_STREQ(IN1_GetStrBP(0x2000), "B");
    const auto before = eventCount();
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    EXPECT_EQ(eventsSince(before).front(), 1029);
    EXPECT_TRUE(hasEvent(1001, before));
    ASSERT_TRUE(waitStopped());
    EXPECT_TRUE(hasEvent(1002, before));
    EXPECT_EQ(pc(), 0x2000u);
    std::uint32_t at = 0;
    ASSERT_EQ(IN1_Step_exe(&at, 1), 1);
    EXPECT_EQ(at, 0x2001u);
    // RTS is a return opcode: one step finishes the function.
    const auto beforeReturn = eventCount();
    ASSERT_EQ(IN1_Return_exe(&at), 1);
    EXPECT_EQ(at, 0x1004u);
    EXPECT_TRUE(hasEvent(1006, beforeReturn));
    EXPECT_EQ(IN1_IsStep(), 0);
}

TEST_P(RunTest, StepOverRunsTheCallAndReturnRunsToTheCaller) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    std::uint32_t at = 0;
    const auto before = eventCount();
    ASSERT_EQ(IN1_Over_exe(&at, 1), 1) << errorState().error();
    EXPECT_EQ(at, 0x1004u);
    EXPECT_TRUE(hasEvent(1031, before));
    EXPECT_TRUE(hasEvent(1005, before));
    // Into the function, then return over the NOP to the caller.
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    ASSERT_EQ(IN1_Step_exe(&at, 1), 1);
    EXPECT_EQ(at, 0x2000u);
    ASSERT_EQ(IN1_Return_exe(&at), 1);
    EXPECT_EQ(at, 0x1004u);
    // Many instructions in one step: JSR NOP RTS INC JMP, and again.
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    ASSERT_EQ(IN1_Step_exe(&at, 600), 1);
    EXPECT_EQ(reg(4), 120u);
}

// A step holds the target for its length: a handler that its pump lets run
// between two blocks finds the target running, and its Go is refused
// without a frame; the step ends where it should. The step's done event
// hands the target to the host's handlers, which read it as a view
// refreshed after a step does.
TEST_P(RunTest, AStepHoldsTheTargetUntilItsDoneEvent) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    std::int32_t stateInside = 0;
    int goInside = -1;
    std::uint32_t errorInside = 0;
    std::uint64_t framesInside = 1;
    OnceHandlerPump pump([&] {
        const auto before = framesSent();
        IN1_Check_run(&stateInside);
        goInside = IN1_Go_exe(0x1000);
        errorInside = errorState().error();
        framesInside = framesSent() - before;
    });
    bool busyAtDone = true;
    int readAtDone = -1;
    onEvent_ = [&](std::int32_t code) {
        if (code != 1004) return;
        busyAtDone = win::targetTurnHeld();
        std::array<std::uint8_t, 4> bytes{};
        readAtDone = IN1_Get_MemNC(0x1000, 4, bytes.data());
    };
    win::setMessagePump(&pump);
    std::uint32_t at = 0;
    const int stepped = IN1_Step_exe(&at, 600);
    win::setMessagePump(nullptr);
    onEvent_ = nullptr;

    ASSERT_TRUE(pump.ran());
    EXPECT_EQ(stateInside, 260);
    EXPECT_EQ(goInside, 0);
    EXPECT_EQ(errorInside, core::kErrTargetWorkUnderWay);
    EXPECT_EQ(framesInside, 0u);
    ASSERT_EQ(stepped, 1) << errorState().error();
    EXPECT_EQ(reg(4), 120u);
    EXPECT_FALSE(busyAtDone);
    EXPECT_EQ(readAtDone, 1);
    EXPECT_FALSE(win::targetTurnHeld());
}

TEST_P(RunTest, APassCountLetsTheTargetRunThroughTheBreakpoint) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    ASSERT_EQ(IN1_Set_BP_Pass(0x2000, 3), 1);
    std::uint32_t pass = 0;
    ASSERT_EQ(IN1_Get_BP_Pass(0x2000, &pass), 1);
    EXPECT_EQ(pass, 3u);
    const auto before = eventCount();
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(pc(), 0x2000u);
    EXPECT_EQ(reg(4), 2u);  // two returns counted before the third stop
    const auto e = eventsSince(before);
    EXPECT_EQ(std::count(e.begin(), e.end(), 1002), 1);
}

TEST_P(RunTest, StopEndsAFreeRun) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Check_run(&state), 1);
    EXPECT_EQ(state, 260);
    // A second go while it runs does nothing.
    const auto beforeGo = eventCount();
    EXPECT_EQ(IN1_Go_exe(0x1000), 1);
    EXPECT_EQ(eventCount(), beforeGo);
    const auto before = eventCount();
    ASSERT_EQ(IN1_Stop_exe(), 1);
    EXPECT_TRUE(hasEvent(1002, before));
    ASSERT_EQ(IN1_Check_run(&state), 1);
    EXPECT_EQ(state, 261);
    const std::uint32_t stoppedAt = pc();
    EXPECT_TRUE(stoppedAt >= 0x1000 && stoppedAt <= 0x2001) << stoppedAt;
}

// The script's wait pumps while the target runs freely, with no target
// work under way: a STOP pressed there stops the target, and is not taken
// for the cancel of some work.
TEST_P(RunTest, StopPressedDuringTheScriptsWaitStopsTheTarget) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    int stopped = -1;
    OnceHandlerPump pump([&] { stopped = IN1_Stop_exe(); });
    win::setMessagePump(&pump);
    QDB_EventLoop();
    win::setMessagePump(nullptr);
    ASSERT_TRUE(pump.ran());
    EXPECT_EQ(stopped, 1) << errorState().error();
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Check_run(&state), 1);
    EXPECT_EQ(state, 261);
}

// The person's Stop given while the run state is asked, its question out
// and the reply awaited, goes to the target as that exchange ends; the
// question then answers with the state the stop left, not the reply it
// overtook, so the host shows the target stopped.
TEST_P(RunTest, AStopGivenWhileTheRunStateIsAskedIsWhatTheQuestionAnswers) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    // The target answers nothing until the Stop is given: the question is
    // surely still waiting for its reply then.
    std::optional<HeldProcess> held(std::in_place, sim_->pid());
    int stopped = -1;
    OnceHandlerPump pump([&] {
        stopped = IN1_Stop_exe();
        held.reset();
    });
    const auto before = eventCount();
    std::int32_t state = 0;
    win::setMessagePump(&pump);
    const int asked = IN1_Check_run(&state);
    win::setMessagePump(nullptr);
    held.reset();
    ASSERT_TRUE(pump.ran());
    EXPECT_EQ(stopped, 1) << errorState().error();
    ASSERT_EQ(asked, 1) << errorState().error();
    EXPECT_EQ(state, 261);
    ASSERT_EQ(IN1_Check_run(&state), 1);
    EXPECT_EQ(state, 261);
    const auto events = eventsSince(before);
    EXPECT_EQ(std::count(events.begin(), events.end(), 1002), 1);
}

TEST_P(RunTest, TheRamMonitorAreaIsReadWhileTheTargetRuns) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    poke(0x3000, {1, 2, 3, 4});
    ASSERT_EQ(IN1_Set_rram_area(0x3005), 1);
    std::uint32_t base = 0;
    ASSERT_EQ(IN1_Get_rram_area(&base), 1);
    EXPECT_EQ(base, 0x3000u);
    ASSERT_EQ(IN1_Go_exe(0x1000), 1);
    std::vector<std::uint8_t> data(4);
    std::vector<std::uint8_t> attributes(4, 0xFF);
    ASSERT_EQ(IN1_Get_rram(0x3000, 4, data.data(), attributes.data()), 1) << errorState().error();
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(attributes, std::vector<std::uint8_t>(4, 0));
    ASSERT_EQ(IN1_Get_rram2(0x3000, 4, data.data(), attributes.data()), 1);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(IN1_Get_rram4(0x3000 + 1024 - 2, 4, data.data(), attributes.data()), 0);
    EXPECT_EQ(errorState().error(), 6601u);
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Check_run(&state), 1);
    EXPECT_EQ(state, 260);
    ASSERT_EQ(IN1_Stop_exe(), 1);
}

TEST_P(RunTest, ResetRaisesItsEventAndTheTableSurvives) {
    ASSERT_TRUE(connect({}));
    ASSERT_EQ(IN1_Set_BP(0x1234), 1);
    const auto before = eventCount();
    ASSERT_EQ(IN1_Reset(), 1);
    EXPECT_TRUE(hasEvent(1003, before));
    EXPECT_EQ(IN1_IsBP(0x1234), 1);
}

TEST_P(RunTest, TheBreakpointTableMirrorsTheTarget) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    IN1_Set_BP_MaxCount(2);
    ASSERT_EQ(IN1_Set_BP(0x1000), 1);
    ASSERT_EQ(IN1_Set_BP(0x2000), 1);
    EXPECT_EQ(IN1_Set_BP(0x3000), 0);
    EXPECT_EQ(errorState().error(), 6603u);
    EXPECT_EQ(errorState().value(0), 2u);
    ASSERT_EQ(IN1_Disable_BP(0x1000), 1);
    ASSERT_EQ(IN1_Set_BP(0x3000), 1);
    std::int32_t state = 0;
    ASSERT_EQ(IN1_Search_BP(0x1000, &state), 1);
    EXPECT_EQ(state, 257);
    // The list, in table order.
    std::vector<std::uint32_t> listed;
    std::uint32_t address = 0;
    for (std::int32_t mode = 258; IN1_Get_BP(&address, &state, mode) == 1; mode = 0) listed.push_back(address);
    EXPECT_EQ(listed, (std::vector<std::uint32_t>{0x1000, 0x2000, 0x3000}));
    EXPECT_EQ(errorState().error(), 6604u);
    // A disabled breakpoint does not stop the target; the enabled one does.
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(pc(), 0x2000u);
    // Dropping a range clears its breakpoints in the target too.
    ASSERT_EQ(IN1_Reset_BP_Tbl(0x2000, 0xFFFFFFFF), 1);
    EXPECT_EQ(IN1_IsBP(0x2000), 0);
    ASSERT_EQ(IN1_Put_reg(4, 0), 1);
    ASSERT_EQ(IN1_Set_BP(0x1004), 1);
    ASSERT_EQ(IN1_Gb_exe(0x1000), 1);
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(pc(), 0x1004u);
    ASSERT_EQ(IN1_All_Reset_BP(), 1);
    EXPECT_EQ(IN1_Get_BP(&address, &state, 258), 0);
}

TEST_P(RunTest, StepByLineAnswersWithoutLineInformation) {
    ASSERT_TRUE(connect({}));
    writeLoopProgram();
    std::uint32_t at = 0;
    std::int32_t zero = 5;
    // Without line tables every instruction counts as a line.
    ASSERT_EQ(IN1_SrcStep_exe(&at, 2, 0, &zero), 1);
    EXPECT_EQ(zero, 0);
    EXPECT_EQ(at, 0x2001u);
    std::uint16_t line = 7;
    const char* file = "stale";
    ASSERT_EQ(IN1_SrcReturn_exe(&at, &line, &file), 1);
    EXPECT_EQ(at, 0x1004u);
    EXPECT_EQ(file, nullptr);
    ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    ASSERT_EQ(IN1_SrcOver_exe(&at, 1, &line, &file), 1);
    EXPECT_EQ(at, 0x1004u);
}

INSTANTIATE_TEST_SUITE_P(Links, RunTest, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

}  // namespace
}  // namespace qel::test
