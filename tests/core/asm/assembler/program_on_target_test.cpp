// A small program assembled line by line into qelvarsim's memory, read back,
// disassembled and run to a breakpoint.
#include "core/api/asm.h"
#include "core/api/in1.h"
#include "core/api/load.h"
#include "core/target/error_state.h"
#include "line_helpers.h"
#include "tests/support/target_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qel::asm_::line::test {
namespace {

using qel::test::Link;

// The code, the subroutine at 0x3080, the table and the result word lie apart so that no part
// overwrites another. kResult must match the 4000H written in the source lines.
constexpr std::uint32_t kStart = 0x3000;
constexpr std::uint32_t kTable = 0x3100;
constexpr std::uint32_t kResult = 0x4000;
constexpr std::uint32_t kStackTop = 0x8000;

class ProgramOnTarget : public qel::test::TargetTest {
protected:
    void SetUp() override {
        TargetTest::SetUp();
        // A skip in the base's SetUp does not end this one, so the rest is left out here.
        if (IsSkipped()) return;
        ASSERT_EQ(LOAD_Init(), 1);
    }
    void TearDown() override {
        LOAD_Inval();
        TargetTest::TearDown();
    }

    // ASM_MakeAsm of each line from `address` on; the address after them.
    std::uint32_t makeAll(std::uint32_t address, const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            core::errorState().clear();
            // ASM_MakeAsm moves the address past the bytes it wrote, so the line's own start is
            // saved first for the later translation.
            const std::uint32_t at = address;
            EXPECT_EQ(ASM_MakeAsm(&address, line.c_str()), 1) << line << ": " << core::errorState().error();
            starts_.push_back({line, at});
        }
        return address;
    }
    std::uint32_t reg(std::int32_t number) {
        std::uint32_t value = 0;
        EXPECT_EQ(IN1_Get_reg(number, nullptr, &value, nullptr), 1);
        return value;
    }
    std::uint32_t symbol(const char* name) {
        std::uint32_t value = 0;
        EXPECT_EQ(LOAD_SymToVal(1, name, &value), 1) << name;
        return value;
    }
    // Moves the address on to the next instruction, so repeated calls walk through the code.
    // Leading and trailing blanks are dropped and runs of blanks become one, which keeps the
    // expected texts free of column widths.
    std::string disassembled(std::uint32_t& address) {
        char* addressText = nullptr;
        char* code = nullptr;
        char* text = nullptr;
        EXPECT_EQ(ASM_MakeUnAsm(&address, &addressText, &code, &text), 1);
        std::string single;
        for (const char* c = text ? text : ""; *c; ++c)
            if (*c != ' ' || (!single.empty() && single.back() != ' ')) single += *c;
        while (!single.empty() && single.back() == ' ') single.pop_back();
        return single;
    }

    struct Placed {
        std::string line;
        std::uint32_t address;
    };
    std::vector<Placed> starts_;
};

TEST_P(ProgramOnTarget, AssembledLineByLineItRunsToTheBreakpoint) {
    ASSERT_TRUE(connect({}));
    // A dry run first: nothing is written and no name is defined.
    std::uint8_t* code = nullptr;
    std::uint32_t length = 0;
    ASSERT_EQ(ASM_TranslateAsm(kStart, "START: MOV.W #0,R0", &code, &length), 1);
    EXPECT_EQ(length, 4u);
    std::uint32_t value = 0;
    // Had the dry run defined START, assembling the same label for real further down would fail as
    // a second definition.
    EXPECT_EQ(LOAD_SymToVal(0, "START", &value), 0);
    EXPECT_EQ(peek(kStart, 4), std::vector<std::uint8_t>(4, 0));

    // The subroutine and the data come first: names must be defined before use.
    std::uint32_t end = makeAll(0x3080, {
        "STORE:  PUSHM R1,A0",
        "        MOV.W #7777H,A0",
        "        MOV.W #0,R1",
        "        MOV.W R0,4000H",
        "        POPM R1,A0",
        "        RTS",
    });
    // One term for each line, in order, 17 bytes in all, so the end is 0x3091.
    EXPECT_EQ(end, 0x3080u + 2 + 4 + 4 + 4 + 2 + 1);
    end = makeAll(kTable, {
        "TABLE:  .BYTE 1,2,'AB'",
        "        .WORD 1234H,TABLE",
        "        .BLKB 3",
        "        .ADDR STORE",
    });
    // Four bytes, two words, three reserved bytes and a three-byte address make 14. Words are
    // stored low byte first, so TABLE, 0x3100, reads back as 00 31.
    EXPECT_EQ(end, kTable + 4 + 4 + 3 + 3);
    end = makeAll(kStart, {
        "RESULT .EQU 4000H",
        "START:  MOV.W #0,R0",
        "        MOV.W #5,R1",
        "LOOP:   ADD.W R1,R0",
        "        ADJNZ.W #-1,R1,LOOP",
        "        MOV.W #1234H,A0",
        "        JSR STORE",
        "DONE:   NOP",
        "        JMP.B DONE",
    });
    // .EQU takes no room, so START still lies at kStart, and LOOP follows two MOV.W of four bytes
    // each.
    EXPECT_EQ(symbol("RESULT"), kResult);
    EXPECT_EQ(symbol("LOOP"), kStart + 8);
    // One byte of NOP and two of JMP.B follow the label.
    EXPECT_EQ(symbol("DONE"), end - 3);

    // Read back and disassembled, with the labels the lines defined.
    EXPECT_EQ(peek(kTable, 14), (std::vector<std::uint8_t>{1, 2, 'A', 'B', 0x34, 0x12, 0x00, 0x31, 0, 0, 0, 0x80,
                                                           0x30, 0x00}));
    std::uint32_t at = kStart;
    // The listing shows the size chosen for JSR and gives a jump target as both label and address.
    const std::vector<std::string> listing = {
        "MOV.W #0000H,R0", "MOV.W #0005H,R1", "ADD.W R1,R0", "ADJNZ.W #-1H,R1,LOOP 003008H",
        "MOV.W #1234H,A0", "JSR.A STORE 003080H", "NOP", "JMP.B DONE 003015H",
    };
    for (const std::string& expected : listing) EXPECT_EQ(disassembled(at), expected);
    at = 0x3080;
    for (const char* expected : {"PUSHM R1,A0", "MOV.W #7777H,A0", "MOV.W #0000H,R1", "MOV.W R0,4000H",
                                 "POPM R1,A0", "RTS"})
        EXPECT_EQ(disassembled(at), expected);

    // Translating the lines again gives the bytes written and changes nothing.
    const std::vector<std::uint8_t> before = peek(kStart, 0x120);
    // Every line is translated again at the address where it was first assembled, since the
    // encoding of a jump can depend on it.
    for (const Placed& placed : starts_) {
        // Lines that define a name must now fail with 26035, because the name already exists.
        // RESULT has no colon, hence the separate look for .EQU.
        const bool defines = placed.line.find(':') != std::string::npos ||
                             placed.line.find(".EQU") != std::string::npos;
        core::errorState().clear();
        const int result = ASM_TranslateAsm(placed.address, placed.line.c_str(), &code, &length);
        if (defines) {
            EXPECT_EQ(result, 0) << placed.line;
            EXPECT_EQ(core::errorState().error(), 26035u) << placed.line;
            continue;
        }
        ASSERT_EQ(result, 1) << placed.line;
        // For reserved space only the success of the translation is checked, not the bytes.
        if (placed.line.find(".BLK") != std::string::npos) continue;
        EXPECT_EQ(std::vector<std::uint8_t>(code, code + length), peek(placed.address, length)) << placed.line;
    }
    // 0x120 bytes from kStart take in the program, the subroutine and the table.
    EXPECT_EQ(peek(kStart, 0x120), before);
    EXPECT_EQ(symbol("DONE"), end - 3);

    // Run to the breakpoint.
    ASSERT_EQ(IN1_Put_reg(17, kStackTop), 1);  // ISP
    ASSERT_EQ(IN1_Put_reg(18, 0), 1);          // FLG
    ASSERT_EQ(IN1_Put_reg(4, 0x55), 1);        // A0
    // DONE jumps back to itself through JMP.B, so without the breakpoint the program would never
    // stop.
    ASSERT_EQ(IN1_Set_BP(symbol("DONE")), 1);
    ASSERT_EQ(IN1_Gb_exe(kStart), 1) << core::errorState().error();
    ASSERT_TRUE(waitStopped());
    std::uint32_t pc = 0;
    ASSERT_EQ(IN1_Get_PC(&pc), 1);
    EXPECT_EQ(pc, symbol("DONE"));
    EXPECT_EQ(reg(0), 15u);       // R0: 5+4+3+2+1
    EXPECT_EQ(reg(1), 0u);        // R1 counted down
    // STORE overwrites A0 with 7777H, so 1234H here proves the restore. R1 could not show it,
    // since it is 0 both before the call and inside STORE.
    EXPECT_EQ(reg(4), 0x1234u);   // A0 kept by PUSHM/POPM
    // The stack pointer is back at its start, so the pushes and pops, the call and the return
    // balance.
    EXPECT_EQ(reg(17), kStackTop);
    EXPECT_EQ(peek(kResult, 2), (std::vector<std::uint8_t>{15, 0}));
}

TEST_P(ProgramOnTarget, ALineThatEndsPastTheTopWritesNothing) {
    ASSERT_TRUE(connect({}));
    // This is the last address there is, so an instruction longer than one byte cannot fit. The
    // call fails and leaves the address alone.
    std::uint32_t address = 0xFFFFFF;
    EXPECT_EQ(ASM_MakeAsm(&address, "MOV.W #1,R0"), 0);
    EXPECT_EQ(core::errorState().error(), 26000u);
    EXPECT_EQ(address, 0xFFFFFFu);
    address = 0xFFFFFE;
    EXPECT_EQ(ASM_MakeAsm(&address, "RTS"), 1);
    EXPECT_EQ(address, 0xFFFFFFu);
    // RTS took the byte at 0xFFFFFE. The two-byte jump would need one byte beyond the top, so it
    // fails as a whole.
    EXPECT_EQ(ASM_MakeAsm(&address, "JMP.B 0FFFFFEH"), 0);
    EXPECT_EQ(core::errorState().error(), 26000u);
    // The RTS byte is still there and the last byte is still 0: the failed line did not write even
    // the part that would have fitted.
    EXPECT_EQ(peek(0xFFFFFE, 2), (std::vector<std::uint8_t>{0xDF, 0x00}));
    address = 0xFFFFFE;
    EXPECT_EQ(ASM_MakeAsm(&address, "NOP"), 1);
    EXPECT_EQ(ASM_MakeAsm(&address, "NOP"), 1);
    // Filling the last byte is allowed and leaves the address one past the top; only a line that
    // starts there fails.
    EXPECT_EQ(address, 0x1000000u);
    address = 0x1000000;
    EXPECT_EQ(ASM_MakeAsm(&address, "NOP"), 0);
    EXPECT_EQ(core::errorState().error(), 26000u);
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramOnTarget, ::testing::Values(Link::Tcp), qel::test::linkName);

}  // namespace
}  // namespace qel::asm_::line::test
