/*
 * Runs execution, display-list, register and utility commands as typed lines and checks their
 * printed text, error codes and effect on the target. Output collects until takeOutput() removes
 * it, so several commands may be checked with one expected string, and a forgotten call would
 * spill into the next check. The execution and register fixtures first put the simulated target
 * into a known state through core(). Where only the command language's view of the target matters,
 * tests send it event numbers with happen() instead of running a program: 1001 for a start, 1002
 * for a stop and 1003 for a reset.
 */
#include "sim_command_fixture.h"

#include "targetgui/command/command_language.h"
#include "targetgui/command/core_functions.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace qel::test {
namespace {

using targetgui::core;

constexpr std::uint32_t kStackTop = 0x8000;

// Builds the line expected after a step: 0x3080 with "CALLED" gives "PC: 003080 ( CALLED )" and a
// newline. With a six-digit PC the buffer holds labels of up to 47 characters; longer ones would
// be cut.
std::string pcLine(std::uint32_t pc, const char* label = nullptr) {
    char text[64];
    if (label) std::snprintf(text, sizeof text, "PC: %06X ( %s )\n", pc, label);
    else std::snprintf(text, sizeof text, "PC: %06X\n", pc);
    return text;
}

// A program assembled at test time: a call of a subroutine, then a loop.
class ExecutionTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        // A failed ASSERT in the base SetUp() only returns from that function, so without this
        // check the set-up would go on with an unusable core.
        if (HasFatalFailure()) return;
        // The subroutine goes first so that its label exists when JSR CALLED is assembled. The
        // closing JMP.B loops back to DONE for ever, which lets free running last until a stop
        // command.
        assemble(0x3080, {"CALLED: NOP", "       RTS"});
        assemble(0x3000, {"START: MOV.W #0,R0", "       JSR CALLED", "AFTER: NOP", "DONE:  NOP",
                          "       JMP.B DONE"});
        ASSERT_EQ(core().IN1_Put_reg(17, kStackTop), 1);  // ISP
        ASSERT_EQ(core().IN1_Put_reg(18, 0), 1);          // FLG
        ASSERT_EQ(core().IN1_Put_PC(0x3000), 1);
        clearError();
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. An unknown
    // name therefore fails the test but still yields 0.
    std::uint32_t symbol(const char* name) {
        std::uint32_t value = 0;
        EXPECT_EQ(core().LOAD_SymToVal(1, name, &value), 1) << name;
        return value;
    }
    std::uint32_t pc() {
        std::uint32_t value = 0;
        EXPECT_EQ(core().IN1_Get_PC(&value), 1);
        return value;
    }
};

// The first step passes the four-byte MOV.W to 0x3004, which has no label; the second enters the
// subroutine, and reti runs back out to the caller. "si 2" then executes the NOPs at AFTER and
// DONE and stops one byte past DONE, where no label is shown because the PC must match one
// exactly.
TEST_F(ExecutionTest, InstructionStepsShowThePcAndItsLabel) {
    EXPECT_EQ(run("si"), 1) << error();
    EXPECT_EQ(takeOutput(), pcLine(0x3004));
    EXPECT_EQ(run("si"), 1) << error();
    EXPECT_EQ(takeOutput(), pcLine(0x3080, "CALLED"));
    EXPECT_EQ(run("reti"), 1) << error();
    EXPECT_EQ(takeOutput(), pcLine(symbol("AFTER"), "AFTER"));
    EXPECT_EQ(run("si 2"), 1) << error();
    EXPECT_EQ(takeOutput(), pcLine(symbol("DONE") + 1));
    // Stepping over the call stops after it.
    ASSERT_EQ(core().IN1_Put_PC(0x3004), 1);
    EXPECT_EQ(run("oi"), 1) << error();
    EXPECT_EQ(takeOutput(), pcLine(symbol("AFTER"), "AFTER"));
}

struct CountRefusal {
    const char* line;
    std::uint32_t error;
};

class StepCountRefusals : public ExecutionTest, public ::testing::WithParamInterface<CountRefusal> {};

TEST_P(StepCountRefusals, LeaveThePcWhereItWas) {
    EXPECT_EQ(run(GetParam().line), 0);
    EXPECT_EQ(error(), GetParam().error);
    EXPECT_EQ(pc(), 0x3000u);
    EXPECT_EQ(takeOutput(), "");
}

// Error 2203 answers a count of zero, 6613 a count of 65536 and 2600 a wrong number of arguments.
// The PC check matters as much as the code: a refused line must not have moved the target first.
INSTANTIATE_TEST_SUITE_P(Lines, StepCountRefusals,
                         ::testing::Values(CountRefusal{"si 0", 2203}, CountRefusal{"oi 0", 2203},
                                           CountRefusal{"s 0", 2203}, CountRefusal{"si 65536", 6613},
                                           CountRefusal{"o 65536", 6613}, CountRefusal{"si 1, 2", 2600},
                                           CountRefusal{"reti 1", 2600}, CountRefusal{"ret 1", 2600},
                                           CountRefusal{"go 3000, 1", 2600}, CountRefusal{"stop 1", 2600},
                                           CountRefusal{"status 1", 2600}, CountRefusal{"reset 1", 2600}));

TEST_F(ExecutionTest, StepCountBelowOneNamesTheLimit) {
    EXPECT_EQ(run("si 0"), 0);
    using GetData = std::uint32_t (*)(std::int32_t);
    EXPECT_EQ(reinterpret_cast<GetData>(::dlsym(coreLibrary(), "ERR_GetErrdata"))(0), 1u);
}

TEST_F(ExecutionTest, GoRunsFromThePcToABreakpoint) {
    ASSERT_EQ(core().IN1_Set_BP(symbol("DONE")), 1);
    EXPECT_EQ(run("go"), 1) << error();
    // The PC is meaningful only once the target has stopped, so wait before reading it.
    ASSERT_TRUE(waitStopped());
    EXPECT_EQ(pc(), symbol("DONE"));
    // From a given address; free running ignores the breakpoint until stopped.
    EXPECT_EQ(run("gf 3000"), 1) << error();
    EXPECT_EQ(run("status"), 1) << error();
    EXPECT_EQ(takeOutput(), "STATUS:  The target program is Running.\n");
    EXPECT_EQ(run("stop"), 1) << error();
    EXPECT_EQ(run("status"), 1) << error();
    EXPECT_EQ(takeOutput(), "STATUS:  The target program is Stopped.\n");
}

TEST_F(ExecutionTest, ResetReportsItself) {
    EXPECT_EQ(run("reset"), 1) << error();
    EXPECT_EQ(takeOutput(), "Reset OK!\n");
}

TEST_F(ExecutionTest, CommandsThatNeedAStoppedTargetAreRefusedWhileItRuns) {
    // Only the command language is told of a start; the simulator stays idle. The matching stop
    // event at the end keeps the shared language object from refusing later commands.
    targetgui::commandLanguage().happen(1001);
    for (const char* line : {"go", "si", "reset", "r", "move 0, 1, 10"}) {
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2604u) << line;
    }
    // Those that may run while it runs still do.
    EXPECT_EQ(run("db 0, 0"), 1) << error();
    targetgui::commandLanguage().happen(1002);
}

TEST_F(ExecutionTest, DisassemblyWithoutAnAddressRestartsAtThePcAfterAReset) {
    EXPECT_EQ(run("nda 3080"), 1) << error();
    takeOutput();
    // The nda above left a place to continue from beyond 0x3080. The reset event drops it, so the
    // next listing starts at the PC that SetUp() set to 0x3000.
    targetgui::commandLanguage().happen(1003);
    EXPECT_EQ(run("nda"), 1) << error();
    const std::string text = takeOutput();
    EXPECT_NE(text.find("\n003000   "), std::string::npos) << text;
}

class DisplayListTest : public SimCommandTest {};

TEST_F(DisplayListTest, ExpressionsAreShownAtStopsUntilRemoved) {
    EXPECT_EQ(run("disp 1f"), 1) << error();
    EXPECT_EQ(run("disp 20"), 1) << error();
    EXPECT_EQ(takeOutput(), "[0] 1f\n[1] 20\n");
    // A text that does not evaluate is refused and takes no slot.
    EXPECT_EQ(run("disp zz"), 0);
    EXPECT_EQ(run("disp"), 1);
    EXPECT_EQ(takeOutput(), "[0] 1f\n[1] 20\n");

    auto& language = targetgui::commandLanguage();
    language.happen(1004);
    EXPECT_EQ(takeOutput(), "[0] 1f = 0x1f\n[1] 20 = 0x20\n");
    // A stop prints the list only after a start.
    language.happen(1002);
    EXPECT_EQ(takeOutput(), "");
    language.happen(1001);
    language.happen(1002);
    EXPECT_EQ(takeOutput(), "[0] 1f = 0x1f\n[1] 20 = 0x20\n");

    // Removing slot 0 does not renumber slot 1. A repeated removal and 1e, which is 30 and so one
    // past the last slot, 29, both print a message yet return success.
    EXPECT_EQ(run("udisp 0"), 1) << error();
    EXPECT_EQ(run("udisp 0"), 1) << error();
    EXPECT_EQ(run("udisp 1e"), 1) << error();
    EXPECT_EQ(takeOutput(),
              "Deleted [0] 1f\nCan't find such number of expression.\n"
              "Can't find such number of expression.\n");
    EXPECT_EQ(run("udispall"), 1) << error();
    EXPECT_EQ(run("disp"), 1) << error();
    EXPECT_EQ(takeOutput(), "Deleted all expressions.\n");
}

TEST_F(DisplayListTest, TheThirtyFirstIsRefusedAndNumbersAreReadInHexadecimal) {
    for (int i = 0; i < 30; ++i) ASSERT_EQ(run("disp " + std::to_string(i)), 1) << error();
    takeOutput();
    EXPECT_EQ(run("disp 1"), 1) << error();
    EXPECT_EQ(takeOutput(), "Can't add new expression.\n");
    // The argument is hexadecimal but the slot is printed in decimal, so 10 removes slot 16. That
    // slot holds the text "16" because the loop filled slot i with i, and the next expression
    // takes the freed slot instead of a new number.
    EXPECT_EQ(run("udisp 10"), 1) << error();
    EXPECT_EQ(takeOutput(), "Deleted [16] 16\n");
    EXPECT_EQ(run("disp 99"), 1) << error();
    EXPECT_EQ(takeOutput(), "[16] 99\n");
}

// The core keeps register values across links, so each test sets those it
// shows.
class RegisterCommandTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        for (std::int32_t number = 0; number < 36; ++number) {
            // Number 19 is left out of the loop; the PC is set through its own call below.
            if (number == 19) continue;
            ASSERT_EQ(core().IN1_Put_reg(number, 0), 1) << number;
        }
        ASSERT_EQ(core().IN1_Put_PC(0), 1);
        clearError();
    }
};

TEST_F(RegisterCommandTest, OneRegisterByEitherCaseWithItsWidth) {
    ASSERT_EQ(core().IN1_Put_reg(0, 0x12), 1);
    EXPECT_EQ(run("r 0r0"), 1) << error();
    EXPECT_EQ(run("r 0R0"), 1) << error();
    EXPECT_EQ(run("r pc"), 1) << error();
    EXPECT_EQ(run("r flg"), 1) << error();
    EXPECT_EQ(run("r dmd0"), 1) << error();
    EXPECT_EQ(takeOutput(), "0R0: 0012\n0R0: 0012\nPC: 000000\nFLG: 0-------- \nDMD0: 000000\n");
}

TEST_F(RegisterCommandTest, SettingShowsTheNewValueAtTheRegistersOwnWidth) {
    EXPECT_EQ(run("r dmd0, 5"), 1) << error();
    // 3085 shows both parts of the flag display: the leading 3 comes from bits 12 and up, and the
    // low byte 85 sets bits 7, 2 and 0, printed as U, Z and C with dashes for the clear bits.
    EXPECT_EQ(run("r flg, 3085"), 1) << error();
    EXPECT_EQ(run("r 1a0, abcd"), 1) << error();
    EXPECT_EQ(takeOutput(), "DMD0: 05\nFLG: 3U----Z-C \n1A0: 00ABCD\n");
    // 1000000 is one more than FFFFFF, the largest value that fits in 24 bits.
    EXPECT_EQ(run("r pc, 1000000"), 0);
    EXPECT_EQ(error(), 6608u);
    EXPECT_EQ(run("r nosuch"), 0);
    EXPECT_NE(error(), 0u);
    EXPECT_EQ(run("r pc, 1, 2"), 0);
    EXPECT_EQ(error(), 2600u);
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(RegisterCommandTest, AllRegistersInTheirRows) {
    // Two distinct non-zero values among zeros show that the columns are fed from the right
    // register numbers.
    ASSERT_EQ(core().IN1_Put_reg(7, 0x123456), 1);  // SB of bank 0
    ASSERT_EQ(core().IN1_Put_reg(35, 0xABCDEF), 1);  // DRA1
    EXPECT_EQ(run("r"), 1) << error();
    const std::string text = takeOutput();
    EXPECT_EQ(text.substr(0, 16), "     PC: 000000\n");
    EXPECT_NE(text.find("     0A0: 000000     0A1: 000000     0FB: 000000     0SB: 123456\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("     USP: 000000     ISP: 000000     FLG: 0-------- \n"), std::string::npos) << text;
    EXPECT_NE(text.find("    DRA0: 000000    DRA1: ABCDEF\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 11);
}

class UtilityCommandTest : public CommandTest {};

TEST_F(UtilityCommandTest, EchoPrintsTheQuotedTextAndPauseShowsIt) {
    EXPECT_EQ(run("echo \"one, two\""), 1) << error();
    EXPECT_EQ(run("echo \"\""), 1) << error();
    EXPECT_EQ(takeOutput(), "one, two\n\n");
    // These all break the argument rules, including the sleep bounds on both sides: 0 and 10001
    // are refused just like a missing count.
    for (const char* line : {"echo word", "echo \"a", "echo", "pause word", "sleep 0", "sleep 10001",
                             "sleep", "date 1", "undisplay", "udispall 1"}) {
        clearError();
        EXPECT_EQ(run(line), 0) << line;
        EXPECT_EQ(error(), 2600u) << line;
    }
    EXPECT_EQ(run("pause \"Look\""), 1) << error();
    // The pause text goes to the UI and not to the command output, which must stay empty.
    const auto pauses = ui_->callsOf(ui::UiCall::Kind::Pause);
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(takeOutput(), "");
}

TEST_F(UtilityCommandTest, TimerAndDate) {
    EXPECT_EQ(run("_timestart"), 1);
    EXPECT_EQ(run("_timeend"), 1);
    const std::string took = takeOutput();
    // The elapsed time varies, so only the fixed 31 characters before it and the 10 after it are
    // compared.
    EXPECT_EQ(took.substr(0, 31), "Execution of this command took ") << took;
    EXPECT_EQ(took.substr(took.size() - 10), " seconds.\n") << took;
    EXPECT_EQ(run("date"), 1) << error();
    const std::string date = takeOutput();
    EXPECT_GT(date.size(), 10u);
    EXPECT_EQ(date.back(), '\n');
}

}  // namespace
}  // namespace qel::test
