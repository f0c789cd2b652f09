#include "core/asm/instruction_decoder.h"
#include "core/asm/instruction_text.h"
#include "golden_vector.h"

#include <gtest/gtest.h>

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

std::string expectedText(const Golden& g) {
    if (!g.mnemonic) return "???";
    std::string text = g.mnemonic;
    text.resize(std::max<std::size_t>(text.size(), text == "BRK" ? 10 : 12), ' ');
    return text + g.operands;
}

std::ostream& operator<<(std::ostream& out, const Golden& g) { return out << g.bytes; }

class GoldenVectors : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenVectors, DecodesToTextAndLength) {
    const Golden& g = GetParam();
    const auto bytes = hexBytes(g.bytes);
    const Instruction instruction = decode(bytes, g.address);
    EXPECT_EQ(instructionText(instruction), expectedText(g));
    EXPECT_EQ(instruction.length, g.length);
    EXPECT_LE(instruction.length, bytes.size());
}

const Golden kGolden[] = {
    // Special one-byte values.
    {"00", "BRK", "", 1},
    {"08", "BRK", "", 1},
    {"09 00", nullptr, "", 2},
    {"40", nullptr, "", 1},
    {"48", nullptr, "", 1},
    // Group 36: short destinations.
    {"04 11", "MOV.B", "#11H,R0L", 2},
    {"05 11 22", "MOV.W", "#2211H,R0", 3},
    {"14 11 22 33", "MOV.B", "#33H,2211H", 4},
    {"0A 11 22", "BTST", "0,2211H", 3},
    {"42", "ADD.L", "#1,SP", 1},
    {"4A", "JMP.S", "001002H", 1},
    {"7B", "JMP.S", "001009H", 1},
};

INSTANTIATE_TEST_SUITE_P(Decoder, GoldenVectors, ::testing::ValuesIn(kGolden));

}  // namespace
}  // namespace qel::asm_
