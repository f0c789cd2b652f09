// A STOP given while a piece of a script's work runs (a long fill, an
// upload, a `wait` for a running program), as a client's Stop_exe served by
// the piece's own pump is: the piece takes it and ends, and the script
// around it sees the STOP too and ends instead of running its next line;
// a program the line left running is stopped as the line returns. Against
// qelvarsim, through the real core, command language and script window.
#include "host/srcwin/script_console.h"
#include "sim_command_fixture.h"
#include "targetgui/command/core_functions.h"
#include "tests/support/stopping_pump.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using targetgui::core;

// The script's line after the work: one that takes no STOP of its own, and
// that the window shows only when it runs it.
constexpr const char* kNextLine = "radix 8";
constexpr std::uint32_t kFillArea = 0x300000;
constexpr std::uint32_t kSpin = 0x3000;
// The outer count of the wait's program: some millions of steps.
constexpr const char* kOuterCount = "400H";

class StopGoesBackTest : public SimCommandTest {
protected:
    void SetUp() override {
        SimCommandTest::SetUp();
        if (HasFatalFailure()) return;
        console_->setListener([this](std::string_view text) {
            shown_.append(text);
            appendOutput(text);
        });
    }

    // Runs the script of `work` then the next line, with the STOP given
    // once the work's line has been shown; the pump says how it went.
    void runScript(const std::string& work) {
        const auto script = folder_ / "work.scr";
        std::ofstream(script) << work << "\n" << kNextLine << "\n";
        ASSERT_EQ(console_->open(script.string()), 1) << error();
        // Due once the work's last line is shown, as the window shows a line
        // it runs.
        const std::string last = work.substr(work.rfind('\n') + 1);
        StoppingPump pump([&, last] { return shown_.find(last) != std::string::npos; });
        console_->run();
        EXPECT_TRUE(pump.stopped()) << "the work never served its pump: " << shown_;
        EXPECT_TRUE(pump.bound()) << "the STOP was not the work's";
    }

    void expectTheNextLineNotRun() {
        EXPECT_EQ(shown_.find(kNextLine), std::string::npos) << "the script ran its next line after the STOP: " << shown_;
    }

    std::string shown_;
};

TEST_F(StopGoesBackTest, AStopALongFillTookEndsTheScriptAroundIt) {
    runScript("fl 300000,33FFFF,44332211");
    EXPECT_NE(shown_.find("ERROR 16390:"), std::string::npos) << "the fill did not end on the STOP: " << shown_;
    expectTheNextLineNotRun();
    EXPECT_NE(peek(kFillArea + 0x3FFFC, 4), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0x44}))
        << "the fill ran to its end";
}

TEST_F(StopGoesBackTest, AStopAnUploadTookEndsTheScriptAroundIt) {
    runScript("um 100000,1FFFFF," + (folder_ / "up.mot").string());
    EXPECT_NE(shown_.find("ERROR 16203:"), std::string::npos) << "the upload did not end on the STOP: " << shown_;
    expectTheNextLineNotRun();
}

// The wait's pump takes the STOP: the script ends with it, and the program
// it waited for is stopped as the script's line returns. The program counts
// down some millions of steps to the break the script runs it to, so that a
// wait that missed the STOP still ends, as the program reaches it, and the
// script then runs its next line.
TEST_F(StopGoesBackTest, AStopAWaitTookEndsTheScriptAndStopsTheProgram) {
    const std::uint32_t outer = assemble(kSpin, {"START: MOV.W #" + std::string(kOuterCount) + ",R1"});
    const std::uint32_t there = assemble(outer, {"OUTER: MOV.W #0FFFFH,R0", "INNER: ADD.W #-1,R0", "       JNE INNER",
                                                 "       ADD.W #-1,R1", "       JNE OUTER"});
    assemble(there, {"THERE: NOP", "SPIN:  JMP.B SPIN"});
    ASSERT_EQ(core().IN1_Put_reg(17, 0x8000), 1);
    ASSERT_EQ(core().IN1_Put_PC(kSpin), 1);
    char go[64];
    std::snprintf(go, sizeof go, "gpb %X,%X\nwait", unsigned(kSpin), unsigned(there));
    runScript(go);
    expectTheNextLineNotRun();
    std::uint32_t pc = 0;
    ASSERT_EQ(core().IN1_Get_PC(&pc), 1) << "the program the script waited for runs on: " << error();
    EXPECT_NE(pc, there) << "the wait waited until the program reached its break";
}

}  // namespace
}  // namespace qel::test
