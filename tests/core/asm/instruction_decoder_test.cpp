#include "core/asm/instruction_decoder.h"
#include "core/asm/instruction_text.h"
#include "golden_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qel::asm_ {
namespace {

// One instruction: its bytes, the mnemonic (nullptr: the text is "???" alone),
// the operand text and the length. Decoded at 001000h unless `address` says
// otherwise, with no labels known.
struct Golden {
    const char* bytes;
    const char* mnemonic;
    const char* operands;
    int length;
    std::uint32_t address = 0x001000;
};

// The text of an instruction cut off by the end of its bytes: nothing.
constexpr const char* kCut = "";

std::string expectedText(const Golden& g) {
    if (!g.mnemonic) return "???";
    if (g.mnemonic == kCut) return "";
    std::string text = g.mnemonic;
    text.resize(std::max<std::size_t>(text.size(), text == "BRK" ? 10 : 12), ' ');
    return text + g.operands;
}

const Golden kGolden[] = {
    // Special one-byte values and prefixes without an instruction.
    {"00", "BRK", "", 1},
    {"08", "BRK", "", 1},
    {"09 00", nullptr, "", 2},
    {"49 08", nullptr, "", 2},
    {"40", nullptr, "", 1},
    {"48", nullptr, "", 1},
    {"41 40", nullptr, "", 2},
    {"09 41 04 11", nullptr, "", 2},
    // Group 36: short destinations R0/R0L, 16-bit absolute, SB and FB.
    {"04 11", "MOV.B", "#11H,R0L", 2},
    {"05 11 22", "MOV.W", "#2211H,R0", 3},
    {"14 11 22 33", "MOV.B", "#33H,2211H", 4},
    {"14 05 00 33", "MOV.B", "#33H,05H", 4},
    {"15 05 00 33 00", "MOV.W", "#0033H,0005H", 5},
    {"24 80 01", "MOV.B", "#01H,80H[SB]", 3},
    {"34 F0 55", "MOV.B", "#55H,-10H[FB]", 3},
    {"0C 7F", "TST.B", "#7FH,R0L", 2},
    {"20 10", "MOV.B", "R0L,10H[SB]", 2},
    {"18 00 20", "MOV.B", "2000H,R0L", 3},
    {"70 FE", "CMP.B", "-2H[FB],R0L", 2},
    {"58 00 10", "MOV.L", "1000H,A0", 3},
    {"02", "MOV.B", "#0,R0L", 1},
    {"4E", "MOV.B", "R0L,R1L", 1},
    {"0A 11 22", "BTST", "0,2211H", 3},
    {"42", "ADD.L", "#1,SP", 1},
    {"4A", "JMP.S", "001002H", 1},
    {"7B", "JMP.S", "001009H", 1},
    {"09 14 11 22 33", "MOV.B", "#33H,[2211H]", 5},
    {"09 34 F0 55", "MOV.B", "#55H,[-10H[FB]]", 4},
    {"09 24 80 01", "MOV.B", "#01H,[80H[SB]]", 4},
    {"09 04 11", "MOV.B", "#11H,???", 3},
    // Group 37: 8-bit relative branches, forward, backward and round the bottom.
    {"8A 11", "JLTU", "001012H", 2},
    {"8B FE", "JLEU", "000FFFH", 2},
    {"BB 80", "JMP.B", "000F81H", 2},
    {"8A 80", "JLTU", "FFFF81H", 2, 0x000000},
    {"FB 11", "???", "001012H", 2},
    // Group 38: address registers, long jumps, special page, ENTER/EXITD.
    {"8C", "ADD.L", "#1,A0", 1},
    {"8D", "ADD.L", "#1,A1", 1},
    {"AC", "ADD.L", "#2,A0", 1},
    {"9C 34 12", "MOV.W", "#1234H,A0", 3},
    {"BD 56 34 12", "MOV.L", "#123456H,A1", 4},
    {"CC 11 22 33", "JMP.A", "332211H", 4},
    {"CD 00 20 00", "JSR.A", "002000H", 4},
    {"DC 11", "JMPS", "#17", 2},
    {"DD 05", "JSRS", "#05", 2},
    {"EC 10", "ENTER", "#10H", 2},
    {"ED 11 22 33", "???", "332211H", 4},
    {"FC", "EXITD", "", 1},
    {"FD", "???", "", 1},
    // Group 39: register lists, pushes, INT, 16-bit relative branches.
    {"8E 11", "POPM", "R0,A0", 2},
    {"8F 11", "PUSHM", "R3,FB", 2},
    {"8E 00", "POPM", "", 2},
    {"9E", "REIT", "", 1},
    {"9F", "FREIT", "", 1},
    {"AE 7F", "PUSH.B", "#7FH", 2},
    {"AF 34 12", "PUSH.W", "#1234H", 3},
    {"BE 00", "INT", "#0", 2},
    {"BE FC", "INT", "#63", 2},
    {"BE 03", nullptr, "", 2},
    {"BF", "INTO", "", 1},
    {"CE 11 22", "JMP.W", "003212H", 3},
    {"CF 00 F0", "JSR.W", "000001H", 3},
    {"DE", "NOP", "", 1},
    {"DF", "RTS", "", 1},
    {"EE", nullptr, "", 1},
    {"FF", "UND", "", 1},
    // Group 40: two general operands in every addressing mode.
    {"A4 00 11 22 33 44", "SUBX", "2211H[A0],4433H[A0]", 6},
    {"49 A4 00 11 22 33 44", "SUBX", "[2211H[A0]],[4433H[A0]]", 7},
    {"41 A4 00 11 22 33 44", "SUBX", "[2211H[A0]],4433H[A0]", 7},
    {"09 A4 00 11 22 33 44", "SUBX", "2211H[A0],[4433H[A0]]", 7},
    {"C9 EB", "MOV.W", "R0,R1", 2},
    {"81 EB", "MOV.W", "A0,A1", 2},
    {"80 EB", nullptr, "", 2},
    {"94 FB F0 FE FF", "MOV.B", "-10H[FB],-2H[FB]", 5},
    {"B7 83 11 22 33 44 55 66", "MOV.L", "332211H[A0],665544H", 8},
    {"49 B7 83 11 22 33 44 55 66", "MOV.L", "[00332211H[A0]],[665544H]", 9},
    {"B9 B2 34 12", "ADD.L", "1234H,R2R0", 4},
    {"B9 32", nullptr, "", 2},
    {"C8 82", "ADDX", "R0H,R2R0", 2},
    // Group 41: 4-bit immediates and shift counts, ADJNZ.
    {"F4 94 11 22 33", "ADJNZ.B", "#4H,2211H[SB],001035H", 5},
    {"F4 94 11 22 F0", "ADJNZ.B", "#4H,2211H[SB],000FF2H", 5},
    {"E8 98", "CMP.B", "#-8H,R0L", 2},
    {"E9 C8", "SHL.W", "#-1H,R1", 2},
    {"F0 25", "MOV.B", "#5H,[A0]", 2},
    {"F8 BF", "ADD.L", "#-1H,R2R0", 2},
    {"F9 BF", nullptr, "", 2},
    // Group 42: bit numbers, numbered registers, conditions.
    {"D2 BB 20", "BSET", "3,20H[SB]", 3},
    {"09 D8 07", "BTST", "7,???", 3},
    {"D9 91", "STC", "SP,R2R0", 2},
    {"D9 B2", "SCNE", "R0", 2},
    {"D0 15 02", "BMNE", "5,[A0]", 3},
    {"D0 15 07", nullptr, "", 3},
    {"D9 0C", "XCHG.W", "R2,R2", 2},
    {"D7 DA 34 12", "MOVA", "1234H,A0", 4},
    // Group 43: control registers and flags.
    {"D1 EA", "FSET", "Z", 2},
    {"D5 28 56 34 12", "LDC", "#123456H,INTB", 5},
    {"D5 AA 34 12", "LDC", "#1234H,FLG", 4},
    {"D5 EF", "LDIPL", "#7H", 2},
    {"D9 2A", "BMNE", "C", 2},
    {"D9 6A", "BMEQ", "C", 2},
    {"D3 AB", "POPC", "SVF", 2},
    {"D1 68", nullptr, "", 2},
    // Group 44: one operand with immediates.
    {"94 BF 11 22 33 44", "STZX.B", "#33H,#44H,2211H[SB]", 6},
    {"95 AF 00 04 34 12", "MOV.W", "#1234H,0400H[SB]", 6},
    {"88 8E", "DIVU.B", "R0L", 2},
    {"88 8F 05", "MULU.B", "#05H,R0L", 3},
    {"88 0F", nullptr, "", 2},
    // Group 45: one operand, R1H counts, SP displacements.
    {"A2 2F 10", "NEG.B", "10H[A0]", 3},
    {"A8 8F FE", "MOV.B", "R0L,-2H[SP]", 3},
    {"B2 8F 04 30", "MOV.B", "4H[SP],30H[SB]", 4},
    {"A4 3E 00 10", "SHL.B", "R1H,1000H[A0]", 4},
    {"A1 8E", "INC.W", "A0", 2},
    {"A0 8E", nullptr, "", 2},
    // Group 46: extensions and indirect jumps through tables.
    {"09 C4 5E 11 22", "EXTS.B", "[2211H[A1]]", 5},
    {"09 C7 DE 11 22", "EXTS.W", "[2211H]", 5},
    {"C9 CE", "PUSH.W", "R1", 2},
    {"C3 4F 20", "JMPI.W", "20H[A1]", 3},
    {"41 C3 4F 20", "JMPI.W", "[20H[A1]]", 4},
    {"09 C3 4F 20", "JMPI.W", "20H[A1]", 4},
    {"C5 7E 00 20", "MULEX", "2000H[A1]", 4},
    {"C0 0F", nullptr, "", 2},
    // Group 47: long operations.
    {"B8 B1 78 56 34 12", "MOV.L", "#12345678H,R2R0", 6},
    {"A6 11 00 00 01 80", "CMPX", "#80H,010000H[A0]", 6},
    {"98 E1 FD", "SHL.L", "#-3H,R3R1", 3},
    {"B4 C1 00 FF", "PUSHA", "-100H[FB]", 4},
    {"B0 81", nullptr, "", 2},
    {"41 80 01", "JMPI.A", "[[A0]]", 3},
    {"B8 91 05", "MOVX", "#05H,R2R0", 3},
    {"C8 81", "SHL.L", "R1H,R2R0", 2},
    // Group 48: index instructions.
    {"88 93", "INDEXB.W", "R0", 2},
    {"96 E3 34 12", "INDEXL.B", "1234H", 4},
    {"41 96 E3 34 12", "INDEXL.B", "[1234H]", 5},
    {"B8 A3", "INDEXLD.B", "R0L", 2},
    {"B2 A3 40", "INDEXLD.B", "40H[SB]", 3},
    // Group 49: string, context and stack instructions.
    {"B6 C3 11 22 33 44 55", "LDCTX", "2211H,554433H", 7},
    {"B6 D3 11 22 33 44 55", "STCTX", "2211H,554433H", 7},
    {"B0 13 34 12", "DIVU.W", "#1234H", 4},
    {"B6 13 00 FF", "ADD.L", "#-100H,SP", 4},
    {"B6 03 F0", "ADD.L", "#-10H,SP", 3},
    {"B6 43 78 56 34 12", "PUSH.L", "#12345678H", 6},
    {"B8 53", "RMPA.W", "", 2},
    {"B2 03", "WAIT", "", 2},
    {"B0 C3", nullptr, "", 2},
    // Group 50: the escape byte with two general operands.
    {"01 09 84", "ADC.W", "[A0],R0", 3},
    {"01 48 2B", "EXTZ", "R0L,R2", 3},
    {"09 01 16 7D 80 56 34 12", "MAX.B", "-80H[FB],[00123456H[A1]]", 8},
    {"01 58 A0", nullptr, "", 3},
    // Group 51: bit logic and DMA registers.
    {"01 D8 8C", "BAND", "4,R0L", 3},
    {"09 01 D7 CA 34 12", "LDC", "1234H,FLG", 6},
    {"01 D9 92", "STC", "DMA0,R2R0", 3},
    {"01 D9 90", nullptr, "", 3},
    // Group 52: immediates after the escape byte, long multiplications.
    {"01 84 BE 11 22 33 44", "CLIP.B", "#33H,#44H,2211H[SB]", 7},
    {"01 80 0F", "MULU.L", "[A0],R2R0", 3},
    {"41 01 84 1F 00 10", "MUL.L", "[1000H[A0]],R2R0", 6},
    {"01 89 AE 34 12", "ADC.W", "#1234H,R0", 5},
    {"01 88 AF 7F", "MIN.B", "#7FH,R0L", 4},
    // Group 53: half-byte moves and long divisions.
    {"09 01 A2 4E 11", "MOVLL", "[11H[A1]],R0L", 5},
    {"01 A8 BE", "MOVHH", "R0L,R0L", 3},
    {"01 B6 CE 34 12", "MOVLL", "R0L,1234H", 5},
    {"01 A8 AF", "DIVX.L", "R2R0", 3},
    {"01 A0 8E", "MOVLL", "???,R0L", 3},
    {"01 A9 0E", nullptr, "", 3},
    // Cut off by the end of the bytes: nothing is decoded.
    {"", kCut, "", 0},
    {"09", kCut, "", 0},
    {"05 11", kCut, "", 0},
    {"01 84", kCut, "", 0},
    {"F4 94 11 22", kCut, "", 0},
    {"94 BF 11 22 33", kCut, "", 0},
    // Running past the top address: "???" and one byte.
    {"05 11 22", nullptr, "", 1, 0xFFFFFF},
    {"04 11", "MOV.B", "#11H,R0L", 2, 0xFFFFFE},
    {"00", nullptr, "", 1, 0x1000000},
};

TEST(Decoder, GoldenVectors) {
    for (const Golden& g : kGolden) {
        char where[64];
        std::snprintf(where, sizeof where, "%s at %06X", g.bytes, static_cast<unsigned>(g.address));
        SCOPED_TRACE(where);
        const auto bytes = hexBytes(g.bytes);
        const Instruction instruction = decode(bytes, g.address);
        EXPECT_EQ(instructionText(instruction), expectedText(g));
        EXPECT_EQ(instruction.length, g.length);
        EXPECT_LE(instruction.length, bytes.size());
    }
}

}  // namespace
}  // namespace qel::asm_
