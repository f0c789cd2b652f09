/*
 * Runs the dump, fill, move, expression and disassembly commands against simulated memory and
 * compares what they print or write. A test places bytes or assembled code first, runs a command
 * line and then takes the output, so that the next check starts with none. Dumps and disassembly
 * continue where the previous listing ended. Several tests therefore run the bare command
 * afterwards, and the order of the runs matters.
 */
#include "sim_command_fixture.h"

#include "targetgui/command/core_functions.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

namespace qel::test {
namespace {

using targetgui::core;

constexpr const char* kByteTitle =
    "ADDRESS:  +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   ASCII\n";

// The byte at offset i is first + i, wrapping after FF, so a dumped value tells which address it
// came from.
std::vector<std::uint8_t> counting(std::size_t count, std::uint8_t first = 0) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// Moves on by one character after a match, so overlapping matches would be counted too.
int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class MemoryDumpTest : public SimCommandTest {};

TEST_F(MemoryDumpTest, ByteLinesStartAtTheLineAndBlankTheColumnsOutsideTheRange) {
    // Address 1005 holds 3E + 5 = 43, the letter C, and 1012 holds 50, the letter P.
    poke(0x1000, counting(0x20, 0x3E));
    EXPECT_EQ(run("db 1005, 1012"), 1) << error();
    EXPECT_EQ(takeOutput(),
              std::string(kByteTitle) +
                  " 001000:                 43 44 45  46 47 48 49 4A 4B 4C 4D        CDEFGHIJKLM\n"
                  " 001010:  4E 4F 50                                           NOP\n");
    // Without arguments the next dump continues after the end, 128 bytes.
    EXPECT_EQ(run("db"), 1) << error();
    // The first dump ended at 1012, so 128 bytes from 1013 reach 1092, and the last line is
    // 001090.
    const std::string next = takeOutput();
    EXPECT_EQ(next.find(" 001010:  "), std::string(kByteTitle).size()) << next;
    EXPECT_NE(next.find(" 001090:  "), std::string::npos) << next;
    EXPECT_EQ(next.find(" 0010A0:  "), std::string::npos) << next;
}

TEST_F(MemoryDumpTest, ALongRangeIsShownInChunksOfEightLines) {
    EXPECT_EQ(run("db 8, cf"), 1) << error();
    const std::string text = takeOutput();
    EXPECT_EQ(countOf(text, "ADDRESS:"), 2) << text;
    // The first chunk ends at 7F (120 bytes from 8): then an empty line and
    // the title again.
    EXPECT_NE(text.find("\n\n" + std::string(kByteTitle) + " 000080:  "), std::string::npos) << text;
    EXPECT_EQ(countOf(text, "\n 0000"), 13) << text;
}

TEST_F(MemoryDumpTest, ADumpEndingAtTheTopLeavesNothingToContinue) {
    poke(0xFFFFF0, counting(16, 0x61));
    // Only 16 bytes are left up to the top of memory, so the default length of 128 is cut short.
    EXPECT_EQ(run("db fffff0"), 1) << error();
    EXPECT_EQ(takeOutput(), std::string(kByteTitle) +
                                " FFFFF0:  61 62 63 64 65 66 67 68  69 6A 6B 6C 6D 6E 6F 70   "
                                "abcdefghijklmnop\n");
    // With nothing left to show the command still succeeds, but prints not even the title.
    EXPECT_EQ(run("db"), 1) << error();
    EXPECT_EQ(takeOutput(), "");
}

struct DumpRefusal {
    const char* line;
    std::uint32_t error;
};

class MemoryDumpRefusals : public MemoryDumpTest, public ::testing::WithParamInterface<DumpRefusal> {};

// A refused line must not leave a title behind, so the empty output is checked along with the
// error.
TEST_P(MemoryDumpRefusals, FailWithTheirError) {
    EXPECT_EQ(run(GetParam().line), 0);
    EXPECT_EQ(error(), GetParam().error);
    EXPECT_EQ(takeOutput(), "");
}

// A range whose end lies below its start, such as 20 to 10, gives the same error in db, fb, move
// and da. An address of 1000000 is one past the top, FFFFFF, whether it is the start or the end.
INSTANTIATE_TEST_SUITE_P(Lines, MemoryDumpRefusals,
                         ::testing::Values(DumpRefusal{"dh 0", 2601}, DumpRefusal{"dd 0", 2601},
                                           DumpRefusal{"db 1000000", 6601}, DumpRefusal{"db 0, 1000000", 6601},
                                           DumpRefusal{"db 20, 10", 2608}, DumpRefusal{"db 0, 1, 2", 2600},
                                           DumpRefusal{"dw 0,", 2600}, DumpRefusal{"fb 20, 10, 0", 2608},
                                           DumpRefusal{"fb 0, 10, 100", 2612}, DumpRefusal{"fw 0, 10, 10000", 2612},
                                           DumpRefusal{"fh 0, 10, 0", 2601}, DumpRefusal{"fb 0, 10", 2600},
                                           DumpRefusal{"move 20, 10, 0", 2608}, DumpRefusal{"move 0, 10", 2600},
                                           DumpRefusal{"da 0, 10, 2, 0", 2600}, DumpRefusal{"da 0, 10, 0", 2600},
                                           DumpRefusal{"da 20, 10", 2608}));

TEST_F(MemoryDumpTest, WordDumpsShowWholeUnitsInTheTargetsOrder) {
    // The low byte comes first in memory, so 34 12 is shown as 1234.
    poke(0x2000, {0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A, 0xF0, 0xDE});
    EXPECT_EQ(run("dw 2000, 2003"), 1) << error();
    EXPECT_EQ(takeOutput(),
              "ADDRESS:  +0   +2   +4   +6    +8   +A   +C   +E\n"
              " 002000:  1234 5678 \n");
    // A remainder shorter than a unit is not shown.
    EXPECT_EQ(run("dl 2000, 2005"), 1) << error();
    // 2000 to 2005 is six bytes: one unit of four, and two left over.
    EXPECT_EQ(takeOutput(),
              "ADDRESS:  +0       +4        +8       +C\n"
              " 002000:  56781234 \n");
    // Nor does the next dump start inside it.
    EXPECT_EQ(run("dl"), 1) << error();
    // The first 51 characters are the title line of 41 and the address field of 10; the data after
    // them is not compared.
    EXPECT_EQ(takeOutput().substr(0, 51), "ADDRESS:  +0       +4        +8       +C\n 002004:  ");
    // A range shorter than one unit still shows the unit.
    EXPECT_EQ(run("dl 2004, 2004"), 1) << error();
    // One byte was asked for and four are shown: BC 9A F0 DE reads as DEF09ABC.
    EXPECT_EQ(takeOutput(), "ADDRESS:  +0       +4        +8       +C\n 002004:  DEF09ABC \n");
}

TEST_F(MemoryDumpTest, AWordLineHasAGapAtItsMiddle) {
    poke(0x3000, counting(16));
    EXPECT_EQ(run("dw 3000, 300f"), 1) << error();
    EXPECT_EQ(takeOutput(),
              "ADDRESS:  +0   +2   +4   +6    +8   +A   +C   +E\n"
              " 003000:  0100 0302 0504 0706  0908 0B0A 0D0C 0F0E \n");
}

TEST_F(MemoryDumpTest, AStopRequestEndsTheListingAndTheNextDumpResumesThere) {
    stopAfterLines(3);  // the title and two lines
    EXPECT_EQ(run("db 0, ff"), 1) << error();
    const std::string stopped = takeOutput();
    EXPECT_EQ(countOf(stopped, "\n 0000"), 2) << stopped;
    EXPECT_EQ(run("db"), 1) << error();
    EXPECT_EQ(takeOutput().find(" 000020:  "), std::string(kByteTitle).size());
}

TEST_F(MemoryDumpTest, FillWritesTheMaskedPatternAndMoveCopies) {
    // The pattern -1 is cut to the width of the unit, FF here, although 100 is refused for a byte
    // in the table above. The fifth byte read back shows that the end address is included and that
    // nothing past it is written.
    EXPECT_EQ(run("fb 4000, 4003, -1"), 1) << error();
    EXPECT_EQ(peek(0x4000, 5), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0}));
    // The range holds two words, each stored low byte first.
    EXPECT_EQ(run("fw 4010, 4013, 1234"), 1) << error();
    EXPECT_EQ(peek(0x4010, 4), (std::vector<std::uint8_t>{0x34, 0x12, 0x34, 0x12}));
    EXPECT_EQ(run("fl 4020, 4027, -2"), 1) << error();
    EXPECT_EQ(peek(0x4020, 4), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    // The source range includes its end too, so 4010 to 4013 is four bytes.
    EXPECT_EQ(run("move 4010, 4013, 4100"), 1) << error();
    EXPECT_EQ(peek(0x4100, 4), (std::vector<std::uint8_t>{0x34, 0x12, 0x34, 0x12}));
    EXPECT_EQ(run("movew 4020, 4023, 4200"), 1) << error();
    EXPECT_EQ(peek(0x4200, 4), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
}

// The number is read as hexadecimal without a prefix, and the result carries an H suffix.
TEST_F(MemoryDumpTest, ExpressShowsTheValueInHexadecimal) {
    EXPECT_EQ(run("exp 1f"), 1) << error();
    EXPECT_EQ(takeOutput(), "1FH\n");
}

class DisassemblyTest : public SimCommandTest {};

// The lines the text ends with a newline; an unfinished last line is left out.
std::vector<std::string> completeLines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    for (char c : text) {
        // std::exchange hands over the finished line and leaves an empty one for the next
        // characters.
        if (c == '\n') out.push_back(std::exchange(line, {}));
        else line += c;
    }
    return out;
}

TEST_F(DisassemblyTest, TenLinesByDefaultThenTheNextCommandContinues) {
    std::vector<std::string> code(12, "NOP");
    code.front() = "FIRST: MOV.W #1234H,R0";
    assemble(0x5000, code);
    // Without arguments the first listing starts at the program counter, so it has to be set
    // before the command runs.
    ASSERT_EQ(core().IN1_Put_PC(0x5000), 1);
    EXPECT_EQ(run("nda"), 1) << error();
    const auto first = completeLines(takeOutput());
    // The title and ten instructions; the code has twelve, so two are left for the next listing.
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[1].substr(0, 9), "005000   ");
    EXPECT_NE(first[1].find("FIRST     MOV.W"), std::string::npos) << first[1];
    EXPECT_NE(first[10].find("NOP"), std::string::npos) << first[10];
    EXPECT_EQ(run("nda"), 1) << error();
    const auto second = completeLines(takeOutput());
    ASSERT_GE(second.size(), 2u);
    // Four code bytes then nine one-byte instructions were listed.
    EXPECT_EQ(second[1].substr(0, 6), "00500D");
}

TEST_F(DisassemblyTest, AnEndInsideAnInstructionListsItAndContinuesAfterIt) {
    // The first MOV.W takes 6001 to 6004, so the end 6002 falls inside it and the next listing
    // starts at 6005.
    assemble(0x6000, {"NOP", "MOV.W #1,R0", "MOV.W #2,R0", "NOP"});
    EXPECT_EQ(run("da 6000, 6002"), 1) << error();
    const auto listed = completeLines(takeOutput());
    ASSERT_EQ(listed.size(), 3u);  // the title, NOP and the instruction holding 6002
    EXPECT_NE(listed[2].find("MOV.W"), std::string::npos) << listed[2];
    EXPECT_EQ(run("da"), 1) << error();
    const auto next = completeLines(takeOutput());
    ASSERT_GE(next.size(), 2u);
    EXPECT_EQ(next[1].substr(0, 6), "006005");
    // Mode flags of 0 and 1 are accepted on this family and change nothing.
    EXPECT_EQ(run("da 6000, 6000, 0, 1"), 1) << error();
    // The title and the NOP at 6000.
    EXPECT_EQ(completeLines(takeOutput()).size(), 2u);
}

}  // namespace
}  // namespace qel::test
