// The come registers and the address-match interrupt: armed by bit 0 of the
// byte at 9, the 24-bit address at 0x10, the handler from the fixed vector,
// and a return that goes on past the matched instruction.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "simtarget/address_match.h"
#include "simtarget/cpu_flags.h"
#include "simtarget/sim_options.h"
#include "simtarget/simulated_board.h"

namespace qel::sim {
namespace {

constexpr uint32_t kHandler = 0x3000;
constexpr uint32_t kLoop = 0x1003;  // ADD.W #1,R0, executed three times
constexpr uint32_t kBreak = 0x100F;

class AddressMatchTest : public testing::Test {
protected:
    AddressMatchTest() : board_(SimOptions{}) {
        // 001000 MOV.W #0,R0; 001003 ADD.W #1,R0; CMP.W #3,R0; JNE 001003;
        // JSR.A 002000; BRK. 002000 NOP; RTS. The handler counts in A0.
        poke(0x1000, {0x05, 0x00, 0x00, 0x07, 0x01, 0x00, 0x47, 0x03, 0x00, 0x9A, 0xF9, 0xCD, 0x00, 0x20, 0x00, 0x00});
        poke(0x2000, {0xDE, 0xDF});
        poke(kHandler, {0xA1, 0x8E, 0x9E});  // INC.W A0; REIT
        poke(kAddressMatchVectorAddress, {0x00, 0x30, 0x00, 0x00});
        board_.registers.set(reg::ISP, 0x8000);
        board_.registers.set(reg::FLG, flag::I);
    }
    void poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
        const std::vector<uint8_t> data(bytes);
        board_.memory.write(address, data);
    }
    void arm(uint8_t enable, uint32_t address) {
        poke(kComeAddressRegister, {uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16)});
        poke(kComeEnableAddress, {enable});
    }
    void runToEnd() {
        auto held = board_.run.lock();
        board_.run.go(0x1000, false, std::nullopt);
        board_.run.runSlice(1000);
    }
    uint32_t step() {
        auto held = board_.run.lock();
        board_.run.step(1);
        return board_.registers.pc();
    }
    uint32_t a0() const { return board_.registers.get(reg::A0); }
    uint32_t r0() const { return board_.registers.get(reg::R0) & 0xFFFF; }

    SimulatedBoard board_;
};

TEST_F(AddressMatchTest, AnArmedAddressCallsTheHandlerEachTimeTheProgramArrives) {
    struct Case {
        const char* what;
        uint8_t enable;
        uint32_t address;
        uint32_t handled;
    };
    for (const Case& c : {Case{"not armed", 0x00, kLoop, 0}, Case{"armed", 0x01, kLoop, 3},
                          Case{"only bit 0 arms", 0xFE, kLoop, 0}, Case{"the first instruction", 0x01, 0x1000, 1},
                          Case{"an address never reached", 0x01, 0x1004, 0},
                          Case{"the address is 24 bits", 0x01, 0xFF001003, 3}}) {
        board_.registers.set(reg::A0, 0);
        arm(c.enable, c.address);
        runToEnd();
        EXPECT_FALSE(board_.run.running()) << c.what;
        EXPECT_EQ(board_.registers.pc(), kBreak) << c.what;
        EXPECT_EQ(r0(), 3u) << c.what;
        EXPECT_EQ(a0(), c.handled) << c.what;
        EXPECT_EQ(board_.registers.get(reg::ISP), 0x8000u) << c.what;
    }
}

TEST_F(AddressMatchTest, TheInterruptSavesWhereTheProgramWasAndReturnsThere) {
    arm(0x01, kLoop);
    board_.registers.setPc(0x1000);
    EXPECT_EQ(step(), kLoop);
    // Before ADD executes: the handler, with PC and FLG on the stack.
    EXPECT_EQ(step(), kHandler);
    EXPECT_EQ(r0(), 0u);
    EXPECT_EQ(board_.registers.get(reg::ISP), 0x8000u - 6);
    std::vector<uint8_t> stack(6);
    board_.memory.read(0x8000 - 6, stack);
    EXPECT_EQ(stack, (std::vector<uint8_t>{0x03, 0x10, 0x00, 0x00, uint8_t(flag::I | flag::Z), 0x00}));
    EXPECT_EQ(board_.registers.get(reg::FLG) & flag::I, 0u);
    EXPECT_EQ(step(), kHandler + 2);
    EXPECT_EQ(step(), kLoop);  // REIT
    EXPECT_EQ(board_.registers.get(reg::FLG) & flag::I, flag::I);
    // The instruction returned to executes; the next arrival matches again.
    EXPECT_EQ(step(), kLoop + 3);
    EXPECT_EQ(r0(), 1u);
    step();
    EXPECT_EQ(step(), kLoop);
    EXPECT_EQ(step(), kHandler);
    // Disarmed by the debugger, the program goes on.
    arm(0x00, kLoop);
    runToEnd();
    EXPECT_EQ(board_.registers.pc(), kBreak);
}

// What a kernel's author reads to know where the handler goes.
TEST(AddressMatchUsage, TheHelpNamesTheRegistersAndTheVector) {
    const std::string usage = kUsage;
    char vector[16];
    std::snprintf(vector, sizeof vector, "%06Xh", kAddressMatchVectorAddress);
    EXPECT_NE(usage.find(vector), std::string::npos);
    EXPECT_NE(usage.find("000009h"), std::string::npos);
    EXPECT_NE(usage.find("000010h-000012h"), std::string::npos);
}

}  // namespace
}  // namespace qel::sim
