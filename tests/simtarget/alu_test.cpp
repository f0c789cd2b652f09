/*
 * Checks the simulated processor's arithmetic and logic on plain numbers, with no board or memory
 * involved. One table feeds operands to an operation and compares the result and four flags; a
 * second test passes the flags of a word comparison on to the condition check, as a conditional
 * jump would need them.
 */
#include "simtarget/alu.h"

#include <gtest/gtest.h>

#include "simtarget/cpu_flags.h"

namespace qel::sim {
namespace {

struct AluCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    AluResult (*op)(uint32_t, uint32_t, OperandSize);
    uint32_t a, b;
    OperandSize size;
    uint32_t value;
    uint32_t flags;  // C Z S O as set
};

void PrintTo(const AluCase& c, std::ostream* os) { *os << c.name; }

AluResult add(uint32_t a, uint32_t b, OperandSize s) { return aluAdd(a, b, s); }
AluResult sub(uint32_t a, uint32_t b, OperandSize s) { return aluSub(a, b, s); }

class SimAlu : public testing::TestWithParam<AluCase> {};

TEST_P(SimAlu, ValueAndFlags) {
    const auto& c = GetParam();
    AluResult r = c.op(c.a, c.b, c.size);
    EXPECT_EQ(r.value, c.value);
    const uint32_t watched = flag::C | flag::Z | flag::S | flag::O;
    // Bits outside the operation's affected mask are dropped, so a case expects only flags that
    // the operation really sets or clears.
    EXPECT_EQ(r.flags & r.affected & watched, c.flags);
}

using flag::C;
using flag::O;
using flag::S;
using flag::Z;

// C after a subtraction means no borrow: 5 - 5 gives C and Z, while 1 - 2 wraps to FFFF with S
// alone. Byte operands are cut first, so 1FF - FF is FF - FF, which is 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SimAlu,
    testing::Values(
        AluCase{"add_byte_carry_out_to_zero", add, 0xFF, 0x01, OperandSize::Byte, 0x00, C | Z},
        AluCase{"add_byte_signed_overflow", add, 0x7F, 0x01, OperandSize::Byte, 0x80, S | O},
        AluCase{"add_word_plain", add, 0x1234, 0x0101, OperandSize::Word, 0x1335, 0},
        AluCase{"add_word_negative_plus_negative", add, 0x8000, 0x8000, OperandSize::Word, 0, C | Z | O},
        AluCase{"add_long_carry", add, 0xFFFFFFFF, 2, OperandSize::Long, 1, C},
        AluCase{"sub_equal_no_borrow", sub, 5, 5, OperandSize::Byte, 0, C | Z},
        AluCase{"sub_borrow", sub, 1, 2, OperandSize::Word, 0xFFFF, S},
        AluCase{"sub_signed_overflow", sub, 0x80, 0x01, OperandSize::Byte, 0x7F, C | O},
        AluCase{"sub_operands_cut_to_size", sub, 0x1FF, 0xFF, OperandSize::Byte, 0, C | Z},
        AluCase{"and_to_zero", aluAnd, 0xF0, 0x0F, OperandSize::Byte, 0, Z},
        AluCase{"or_sign", aluOr, 0x8000, 0x0001, OperandSize::Word, 0x8001, S},
        AluCase{"xor_self", aluXor, 0x1234, 0x1234, OperandSize::Word, 0, Z}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimAluConditions, FollowTheComparison) {
    // Flags of comparing a with b, then which conditions hold.
    auto holds = [](uint32_t a, uint32_t b, unsigned condition) {
        return conditionHolds(condition, applyFlags(0, aluSub(a, b, OperandSize::Word)));
    };
    // The position is the condition number given to conditionHolds, from LTU = 0 to LT = 14, so
    // the order must not change.
    enum { LTU = 0, LEU, NE, PZ, NO, GT, GE, ALWAYS, GEU, GTU, EQ, N, OV, LE, LT };
    EXPECT_TRUE(holds(1, 2, LTU));
    EXPECT_FALSE(holds(2, 1, LTU));
    EXPECT_TRUE(holds(2, 2, LEU));
    EXPECT_TRUE(holds(2, 2, EQ));
    EXPECT_TRUE(holds(3, 2, GTU));
    EXPECT_TRUE(holds(0xFFFF, 1, LT));   // -1 < 1 signed
    EXPECT_TRUE(holds(0xFFFF, 1, GTU));  // but above unsigned
    // 8000 - 1 is 7FFF: S is clear but O is set, so S alone would give the wrong order.
    EXPECT_TRUE(holds(0x8000, 1, LT));   // overflowing compare still orders
    EXPECT_TRUE(holds(1, 0x8000, GT));
    EXPECT_TRUE(holds(5, 5, GE));
    EXPECT_TRUE(holds(5, 5, ALWAYS));
    EXPECT_FALSE(holds(5, 5, NE));
}

}  // namespace
}  // namespace qel::sim
