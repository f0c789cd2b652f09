// Running programs through the monitor: breakpoints, temporary breaks,
// stepping and stopping, in-process and in the real program.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tcp_client.h"
#include "tests/support/sim_process.h"
#include "simtarget/simulated_board.h"

namespace qel::sim {
namespace {

// 001000: MOV.W #0000H,R0      05 00 00
// 001003: ADD.W #0001H,R0      07 01 00      <- loop
// 001006: CMP.W #0003H,R0      47 03 00
// 001009: JNE 001003H          9A F9
// 00100B: JSR.A 002000H        CD 00 20 00
// 00100F: BRK                  00
// 002000: NOP                  DE
// 002001: RTS                  DF
// Written with fill commands: (42 address 0001 0 value).
const char* const kProgram[][2] = {
    {"001000", "05"}, {"001001", "00"}, {"001002", "00"}, {"001003", "07"}, {"001004", "01"},
    {"001005", "00"}, {"001006", "47"}, {"001007", "03"}, {"001008", "00"}, {"001009", "9A"},
    {"00100A", "F9"}, {"00100B", "CD"}, {"00100C", "00"}, {"00100D", "20"}, {"00100E", "00"},
    {"00100F", "00"}, {"002000", "DE"}, {"002001", "DF"},
};

class SimRun : public testing::Test {
protected:
    SimRun() : board_(SimOptions{}) {
        for (const auto& b : kProgram) EXPECT_EQ(ask(std::string("(42") + b[0] + "0001" "0" "00" + b[1] + ")"), "(0)");
        EXPECT_EQ(ask("(40" "11" "008000)"), "(0)");  // ISP
    }
    std::string ask(const std::string& s) {
        return board_.session.receive(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
    }
    void slice() {
        auto held = board_.run.lock();
        board_.run.runSlice(1000);
    }
    SimulatedBoard board_;
};

TEST_F(SimRun, StopsAtASoftwareBreakpointEachTimeRound) {
    ASSERT_EQ(ask("(20" "0" "001006)"), "(0)");
    ASSERT_EQ(ask("(33" "001000)"), "(0)");
    slice();
    EXPECT_EQ(ask("(34)"), "(012001006)");
    // Resuming from the breakpoint leaves it, then meets it again.
    ASSERT_EQ(ask("(33" "001006)"), "(0)");
    slice();
    EXPECT_EQ(ask("(34)"), "(012001006)");
    EXPECT_EQ(ask("(40)").substr(2, 4), "0002");  // R0 counted twice
}

TEST_F(SimRun, GoWithoutBreakpointsRunsToTheBreakInstruction) {
    ASSERT_EQ(ask("(20" "0" "001006)"), "(0)");
    ASSERT_EQ(ask("(30" "001000)"), "(0)");
    slice();
    EXPECT_EQ(ask("(34)"), "(01500100F)");
}

TEST_F(SimRun, StepOverACallWithATemporaryBreak) {
    ASSERT_EQ(ask("(40" "13" "00100B)"), "(0)");
    ASSERT_EQ(ask("(32" "00100B" " " "00100F)"), "(0)");
    slice();
    EXPECT_EQ(ask("(34)"), "(01300100F)");
    EXPECT_EQ(ask("(40)").substr(2 + 4 * 4 + 6 * 4 + 4 * 4 + 6 * 4 + 6, 6), "008000");  // ISP back
}

TEST_F(SimRun, StepsCountInstructions) {
    ASSERT_EQ(ask("(40" "13" "001000)"), "(0)");
    EXPECT_EQ(ask("(38" "0004)"), "(00004)");
    EXPECT_EQ(ask("(34)"), "(014001003)");  // round the loop once
    EXPECT_EQ(ask("(38" "0100)"), "(00009)");  // stops on BRK after nine
    EXPECT_EQ(ask("(34)"), "(01500100F)");
}

}  // namespace

namespace test {
namespace {

TEST(SimProcessRun, AnswersWhileTheProgramRunsAndStopsOnCommand) {
    std::string why;
    auto started = ::qel::test::SimProcess::start("qelvarsim", {"--tcp", "0"}, why);
    ASSERT_TRUE(started) << why;
    auto& sim = *started;
    const auto colon = sim.firstLine().rfind(':');
    ASSERT_NE(colon, std::string::npos);
    int fd = connectLocal(std::stoi(sim.firstLine().substr(colon + 1)));
    ASSERT_GE(fd, 0);
    // 001000: JMP.B 001000H, an endless loop.
    ASSERT_EQ(exchange(fd, "(42" "001000" "0001" "1" "FFBB)", 3), "(0)");
    ASSERT_EQ(exchange(fd, "(30" "001000)", 3), "(0)");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(exchange(fd, "(34)", 11), "(000001000)");
        EXPECT_EQ(exchange(fd, "(42" "002000" "0001" "0" "00" "5A)", 3), "(0)");
        EXPECT_EQ(exchange(fd, "(41" "002000" "0" "0001)", 5), "(0ZA6)");
    }
    EXPECT_EQ(exchange(fd, "(35)", 10), "(01001000)");
    EXPECT_EQ(exchange(fd, "(34)", 11), "(011001000)");
    ::close(fd);
    EXPECT_EQ(sim.terminate(), 0);
}

}  // namespace
}  // namespace test
}  // namespace qel::sim
