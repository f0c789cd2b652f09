// The real-time trace of qelvarsim read through the second layer: the
// listing of a run equals the instructions single steps execute, with the
// interrupt, the data accesses and the cache's traffic.
#include "core/api/in1.h"
#include "core/api/in2.h"
#include "core/target/error_state.h"
#include "tests/support/target_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qel::test {
namespace {

using core::errorState;

constexpr std::uint32_t kEnd = 0x7FFFFFFF;
constexpr std::uint32_t kBreakAt = 0x101B;

struct Listed {
    std::vector<std::uint32_t> addresses;  // of the instruction lines, in order
    std::vector<std::string> interrupts;   // the interrupt lines
    std::size_t afterInterrupt = 0;        // instructions listed before the first interrupt line
};

class TraceOverTarget : public TargetTest {
protected:
    std::vector<const char*> kinds() const {
        // Kind "A" on both links; the emulators over TCP.
        if (GetParam() == Link::SharedMemory) return {"A"};
        return {"A", "2", "4"};
    }

    // 001000 JSR.A 008000         call into the byte-wide area
    // 001004 MOV.W #0033, 3005h    a word at an odd address
    // 001009 MOV.W #0044, 3004h    a word at an even one
    // 00100E ADJNZ.B #4, 11h[SB], 1000h   three times round
    // 001013 INT #2                to 006000 through the table at 00F000
    // 001015 NOP ... NOP, break at 00101B
    // 006000 NOP, REIT
    // 008000 MOV.B #07, 81h[SB]; MOV.B #08, 80h[SB]; RTS   (8-bit bus)
    void writeProgram(std::uint8_t counter) {
        poke(0x1000, {0xCD, 0x00, 0x80, 0x00, 0x15, 0x05, 0x30, 0x33, 0x00, 0x15, 0x04, 0x30, 0x44, 0x00,
                      0xF4, 0x94, 0x11, 0x00, 0xF0, 0xBE, 0x08, 0xDE, 0xDE, 0xDE, 0xDE, 0xDE, 0xDE, 0xDE});
        poke(0x6000, {0xDE, 0x9E});
        poke(0x8000, {0x24, 0x81, 0x07, 0x24, 0x80, 0x08, 0xDF});
        poke(0xF008, {0x00, 0x60, 0x00, 0x00});
        poke(0x3011, {counter});
        ASSERT_EQ(IN1_Put_reg(17, 0x4000), 1);  // ISP
        ASSERT_EQ(IN1_Put_reg(7, 0x3000), 1);   // SB
        ASSERT_EQ(IN1_Put_reg(20, 0xF000), 1);  // INTB
        ASSERT_EQ(IN1_Put_reg(18, 0), 1);       // FLG
        ASSERT_EQ(IN1_Put_PC(0x1000), 1);
    }

    void runToBreak() {
        ASSERT_EQ(IN1_Set_BP(kBreakAt), 1);
        ASSERT_EQ(IN1_Gb_exe(0x1000), 1) << errorState().error();
        ASSERT_TRUE(waitStopped());
    }

    // The program counters single steps go through, from 001000 to the break.
    std::vector<std::uint32_t> steppedAddresses(std::uint8_t counter) {
        writeProgram(counter);
        std::vector<std::uint32_t> pcs;
        std::uint32_t pc = 0x1000;
        for (int guard = 0; guard < 300 && pc != kBreakAt; ++guard) {
            pcs.push_back(pc);
            if (IN1_Step_exe(&pc, 1) != 1) break;
        }
        return pcs;
    }

    Listed list() {
        Listed out;
        std::int32_t first = 0;
        std::int32_t last = 0;
        EXPECT_EQ(IN2_Get_rtt_area(&first, &last), 1) << errorState().error();
        std::int32_t cycle = first;
        for (int guard = 0; guard < 5000; ++guard) {
            std::uint32_t next = 0;
            const char* line = nullptr;
            const char* second = nullptr;
            std::uint32_t lines = 0;
            if (IN2_Get_rtt_dasm(&cycle, &next, &line, &second, &lines) != 1) {
                ADD_FAILURE() << "listing failed at " << cycle << " with " << errorState().error();
                break;
            }
            const std::string text = line;
            if (text.rfind("   +++", 0) == 0) {
                out.interrupts.push_back(text);
            } else {
                out.addresses.push_back(std::stoul(text.substr(8, 6), nullptr, 16));
                if (lines == 2) {
                    out.interrupts.push_back(second);
                    out.afterInterrupt = out.addresses.size();
                }
            }
            if (next == kEnd) break;
            cycle = std::int32_t(next);
        }
        return out;
    }
};

TEST_P(TraceOverTarget, TheListingIsWhatSingleStepsExecute) {
    for (const char* kind : kinds()) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(connect({"--kind", kind, "--bus8", "8000-8FFF"}));
        const auto stepped = steppedAddresses(0xF4);
        ASSERT_EQ(stepped.size(), 3u * 7 + 1 + 2 + 6);
        writeProgram(0xF4);
        runToBreak();
        const Listed listed = list();
        EXPECT_EQ(listed.addresses, stepped);
        // The interrupt line follows INT's own line.
        ASSERT_EQ(listed.interrupts.size(), 1u);
        EXPECT_EQ(listed.interrupts[0].substr(0, 48), "   +++  INTERRUPT ---> VECTOR ADDRESS in $00F008");
        ASSERT_GE(listed.afterInterrupt, 1u);
        EXPECT_EQ(listed.addresses[listed.afterInterrupt - 1], 0x1013u);
        disconnect();
    }
}

TEST_P(TraceOverTarget, DataAccessesCarryWidthDirectionAndLane) {
    for (const char* kind : kinds()) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(connect({"--kind", kind, "--bus8", "8000-8FFF"}));
        writeProgram(0xF4);
        runToBreak();
        std::int32_t first = 0;
        std::int32_t last = 0;
        ASSERT_EQ(IN2_Get_rtt_area(&first, &last), 1);
        std::set<std::tuple<std::uint32_t, std::int32_t, std::uint32_t, std::int32_t>> seen;
        for (std::int32_t c = first; c <= last; ++c) {
            std::uint32_t address = 0, data = 0;
            std::int32_t size = 0, direction = 0;
            if (IN2_Rtt_IsDataAccess(c, &address, &data, &size, &direction, nullptr) == 1)
                seen.insert({address, size, data, direction});
        }
        using A = std::tuple<std::uint32_t, std::int32_t, std::uint32_t, std::int32_t>;
        for (const A& expected : {A{0x3005, 1, 0x33, 2}, A{0x3006, 1, 0x00, 2}, A{0x3004, 2, 0x0044, 2},
                                  A{0x3081, 1, 0x07, 2}, A{0x3080, 1, 0x08, 2}, A{0x3011, 1, 0xF4, 1},
                                  A{0x3011, 1, 0xF8, 2}, A{0x3FFC, 2, 0x1004, 2}})
            EXPECT_TRUE(seen.count(expected)) << std::hex << std::get<0>(expected) << " " << std::get<2>(expected);
        disconnect();
    }
}

TEST_P(TraceOverTarget, TheCacheReadsEachWindowOnceUntilTheNextRun) {
    ASSERT_TRUE(connect({"--kind", GetParam() == Link::Tcp ? "2" : "A", "--bus8", "8000-8FFF"}));
    writeProgram(0xF4);
    runToBreak();
    std::int32_t first = 0;
    std::int32_t last = 0;
    ASSERT_EQ(IN2_Get_rtt_area(&first, &last), 1);
    resetFramesSent();
    const Listed once = list();
    const auto windows = std::uint64_t((last - first) / 128 + 1);
    EXPECT_EQ(framesSent(), windows);
    resetFramesSent();
    const Listed twice = list();
    EXPECT_EQ(framesSent(), 0u);
    EXPECT_EQ(twice.addresses, once.addresses);
    // A run with two rounds instead of three lists the new run.
    const auto stepped = steppedAddresses(0xF8);
    writeProgram(0xF8);
    runToBreak();
    const Listed again = list();
    EXPECT_EQ(again.addresses, stepped);
    EXPECT_LT(again.addresses.size(), once.addresses.size());
}

INSTANTIATE_TEST_SUITE_P(Links, TraceOverTarget, ::testing::Values(Link::Tcp, Link::SharedMemory), linkName);

}  // namespace
}  // namespace qel::test
