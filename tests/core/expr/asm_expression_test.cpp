// Assembler-level expressions with nothing loaded and no target: numbers in
// every notation, the operators' precedence, character and string
// constants, macro variables and the errors of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/api/err.h"
#include "core/api/exp.h"
#include "core/target/error_state.h"

namespace {

// The value is compared on failure too, so a failing row also states what the evaluator leaves in
// the output.
struct Row {
    const char* text;
    int radix;
    int ok;
    std::uint32_t value;
    std::uint32_t error;  // checked on failure only
};

// Macro variables and the radix outlive a single test, so SetUp puts both back: EXP_Init empties
// the variable table and the radix returns to 16.
class AsmExpression : public ::testing::Test {
protected:
    void SetUp() override {
        EXP_Init();
        EXP_Change_RADIX(16);
        qel::core::errorState().clear();
    }
    void check(const Row& row) {
        SCOPED_TRACE(std::string(row.text) + " radix " + std::to_string(row.radix));
        qel::core::errorState().clear();
        // No row expects this value, so an evaluator that returns without storing a result is
        // caught, even where 0 is expected.
        std::uint32_t value = 0xDEADBEEF;
        EXPECT_EQ(EXP_ASM_Eval(row.text, row.radix, 0, &value), row.ok);
        EXPECT_EQ(value, row.value);
        if (!row.ok) {
            EXPECT_EQ(ERR_GetErrID(), row.error);
        }
    }
};

// The radix decides what a last letter means. B is a digit in radix 16, so 10B is 0x10B, but in
// radix 10 it marks binary and 101B is 5. O and H are no hex digits and act as suffixes in both:
// 17o is 15 and 0FFH is 255.
TEST_F(AsmExpression, NumbersInEveryNotation) {
    const Row rows[] = {
        {"10", 16, 1, 16, 0},
        {"10H", 16, 1, 16, 0},
        {"10B", 16, 1, 0x10B, 0},
        {"@10", 16, 1, 10, 0},
        {"0x10", 16, 1, 16, 0},
        {"0XfF", 10, 1, 255, 0},
        {"%101", 16, 1, 5, 0},
        {"FFH", 16, 1, 255, 0},
        {"ff", 16, 1, 255, 0},
        {"10", 10, 1, 10, 0},
        {"101B", 10, 1, 5, 0},
        {"17O", 10, 1, 15, 0},
        {"17o", 16, 1, 15, 0},
        {"0FFH", 10, 1, 255, 0},
        {"11", 2, 1, 3, 0},
        {"FFFFFFFF", 16, 1, 0xFFFFFFFF, 0},
        {"4294967295", 10, 1, 0xFFFFFFFF, 0},
        // Malformed or out of range.
        {"FFH", 10, 0, 0, 26209},  // must begin with a digit; no symbol of that name
        {"4294967296", 10, 0, 0, 26203},
        {"100000000", 16, 0, 0, 26203},
        {"%2", 16, 0, 0, 26210},
        {"%", 16, 0, 0, 26210},
        {"@x", 16, 0, 0, 26210},
        {"12", 2, 0, 0, 26210},
        {"19O", 10, 0, 0, 26210},
        {"1G", 16, 0, 0, 26210},
        {"H", 16, 0, 0, 26210},  // a lone suffix letter
        {"nosuchname", 16, 0, 0, 26209},
    };
    for (const Row& r : rows) check(r);
}

// Several rows would differ under another grouping: 8>>1|1 is 4|1 = 5, not 8>>1 = 4, and 100/7/2
// is 14/2 = 7, not 100/3 = 33. A division by zero yields 0x7FFF as its result, so 1/0+1 stores
// 0x8000.
TEST_F(AsmExpression, PrecedenceAndOperators) {
    const Row rows[] = {
        {"1+2*3", 10, 1, 7, 0},
        {"(1+2)*3", 10, 1, 9, 0},
        {"2<3==1", 10, 1, 1, 0},
        {"8>>1|1", 10, 1, 5, 0},
        {"-1", 10, 1, 0xFFFFFFFF, 0},
        {"~0", 10, 1, 0xFFFFFFFF, 0},
        {"+7", 10, 1, 7, 0},
        {"10-3-2", 10, 1, 5, 0},
        {"100/7/2", 10, 1, 7, 0},
        {"6&3^1", 10, 1, 3, 0},  // "&" binds tighter than "^"
        {"1<<33", 10, 1, 2, 0},  // shifts count modulo 32
        {"0x80000000>>@31", 16, 1, 1, 0},  // logical
        {"3!=4", 10, 1, 1, 0},
        {"3>=4", 10, 1, 0, 0},
        {"4<=4", 10, 1, 1, 0},
        {"5>4>0", 10, 1, 1, 0},
        {"0x10000*0x10000", 16, 1, 0, 0},  // wraps
        {"0-1", 10, 1, 0xFFFFFFFF, 0},
        {"  1 +\t2  ", 10, 1, 3, 0},
        {"1+2\n", 10, 1, 3, 0},  // a line end ends the expression
        // Errors: the evaluation runs on and keeps the first error.
        {"1/0", 10, 0, 0x7FFF, 26211},
        {"1/0+1", 10, 0, 0x8000, 26211},
        {"1 2", 10, 0, 1, 26207},
        {"", 10, 0, 0, 26207},
        {"(1+2", 10, 0, 3, 26201},
        {"1=2", 10, 0, 1, 26207},
        {"1,2", 10, 0, 1, 26207},
        {"1;", 10, 0, 1, 26207},
        {"1:", 10, 0, 1, 26207},
        {"!1", 10, 0, 0, 26207},
        {"--1", 10, 0, 0xFFFFFFFF, 26207},  // no unary operator after another
        {"1+", 10, 0, 1, 26207},
        {")", 10, 0, 0, 26207},
        {"1/0/0", 10, 0, 0x7FFF, 26211},
    };
    for (const Row& r : rows) check(r);
}

// A string packs its characters into 16 bits, the last one lowest: "AB" is 65*256+66 = 16706, and
// "ABC" loses the A, leaving 66*256+67 = 16963. A character constant must hold exactly one
// character once its escape is resolved.
TEST_F(AsmExpression, CharacterAndStringConstants) {
    const Row rows[] = {
        {"'A'", 10, 1, 65, 0},
        {"'\\n'", 10, 1, 10, 0},
        {"'\\''", 10, 1, 39, 0},
        {"'\\0'", 10, 1, 0, 0},
        {"'\\q'", 10, 1, 'q', 0},
        {"\"AB\"", 10, 1, 16706, 0},
        {"\"ABC\"", 10, 1, 16963, 0},  // the low 16 bits
        {"\"\\\"\"", 10, 1, 34, 0},
        {"'A'+1", 10, 1, 66, 0},
        {"'AB'", 10, 0, 0, 26206},
        {"''", 10, 0, 0, 26206},
        {"'A", 10, 0, 0, 26206},
        {"\"AB", 10, 0, 0, 26206},
    };
    for (const Row& r : rows) check(r);
    std::uint32_t value = 0;
    // An unclosed constant reports its opening quote as the error's text.
    EXP_ASM_Eval("'A", 10, 0, &value);
    EXPECT_STREQ(ERR_GetErrstr(0), "'");
}

TEST_F(AsmExpression, TheRadixArgumentLastsOneCall) {
    std::uint32_t value = 0;
    // Zero asks for the current radix without changing it.
    EXPECT_EQ(EXP_Change_RADIX(0), 16);
    ASSERT_EQ(EXP_ASM_Eval("10", 10, 0, &value), 1);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(EXP_Change_RADIX(0), 16);
    // A zero radix argument means the stored one, still 16 after the decimal call above.
    ASSERT_EQ(EXP_ASM_Eval("10", 0, 0, &value), 1);
    EXPECT_EQ(value, 16u);
    EXPECT_EQ(EXP_Change_RADIX(10), 10);
    ASSERT_EQ(EXP_ASM_Eval("10", 0, 0, &value), 1);
    EXPECT_EQ(value, 10u);
    EXPECT_EQ(EXP_Change_RADIX(0), 10);
    EXP_Change_RADIX(16);
}

TEST_F(AsmExpression, MacroVariables) {
    std::uint32_t value = 0;
    ASSERT_EQ(EXP_Eassign("%count = 5", 10, 0), 1);
    ASSERT_EQ(EXP_ASM_Eval("%count+1", 10, 0, &value), 1);
    EXPECT_EQ(value, 6u);
    // Variable names are case-sensitive, unlike register names, and the error's text is the name
    // without its percent sign.
    EXPECT_EQ(EXP_ASM_Eval("%Count", 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26208u);
    EXPECT_STREQ(ERR_GetErrstr(0), "Count");
    // The right side is a whole expression, and may read the variable.
    ASSERT_EQ(EXP_Eassign("%count=%count*2+1", 10, 0), 1);
    ASSERT_EQ(EXP_ASM_Eval("%count", 10, 0, &value), 1);
    EXPECT_EQ(value, 11u);

    const struct {
        const char* statement;
        std::uint32_t error;
    } refused[] = {
        {"%PC = 1", 26207},      // a register is no macro variable
        {"%pc=1", 26207},
        {" %x = 1", 26207},      // no leading blanks
        {"%x == 1", 26207},
        {"%x 1", 26207},
        {"x = 1", 26207},
        {"%1x = 1", 26207},
        {"%x = 1/0", 26211},     // the right side's error stands
        {"%x = 'AB'", 26206},
        {"", 26207},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.statement);
        qel::core::errorState().clear();
        EXPECT_EQ(EXP_Eassign(r.statement, 10, 0), 0);
        EXPECT_EQ(ERR_GetErrID(), r.error);
    }
    // The assignments whose right side failed have not created the variable, and this call's error
    // replaces the one the last row left.
    EXPECT_EQ(EXP_ASM_Eval("%x", 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26208u);

    EXP_Init();
    EXPECT_EQ(EXP_ASM_Eval("%count", 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26208u);
}

TEST_F(AsmExpression, TheTableHolds256Variables) {
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(EXP_Eassign(("%v" + std::to_string(i) + "=" + std::to_string(i)).c_str(), 10, 0), 1)
            << i;
    // The table is full by now, so the name has to be looked up before the check for room.
    EXPECT_EQ(EXP_Eassign("%v255=7", 10, 0), 1);  // an existing name is updated
    EXPECT_EQ(EXP_Eassign("%extra=1", 10, 0), 0);
    EXPECT_EQ(ERR_GetErrID(), 26202u);
    // The error carries the table's capacity.
    EXPECT_EQ(ERR_GetErrdata(0), 256u);
    std::uint32_t value = 0;
    // 7 + 1: the update replaced 255 in place and left the other entry alone.
    ASSERT_EQ(EXP_ASM_Eval("%v255+%v1", 10, 0, &value), 1);
    EXPECT_EQ(value, 8u);
}

TEST_F(AsmExpression, OverlongWordsAndDeepBracketsAreRefused) {
    std::uint32_t value = 0;
    // In radix 2 these are all valid digits, yet the error is 26207 for the word's length, not
    // 26203 for a number out of range.
    const std::string longWord(2048, '1');
    EXPECT_EQ(EXP_ASM_Eval(longWord.c_str(), 2, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);
    EXPECT_EQ(EXP_ASM_Eval(("#" + std::string(2048, '1')).c_str(), 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);
    EXPECT_EQ(EXP_Eassign(("%" + std::string(2048, 'a') + "=1").c_str(), 10, 0), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);

    // 256 open brackets are the deepest accepted; one more is refused.
    const std::string deepest = std::string(256, '(') + "7" + std::string(256, ')');
    ASSERT_EQ(EXP_ASM_Eval(deepest.c_str(), 10, 0, &value), 1);
    EXPECT_EQ(value, 7u);
    const std::string tooDeep = std::string(257, '(') + "7" + std::string(257, ')');
    EXPECT_EQ(EXP_ASM_Eval(tooDeep.c_str(), 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);
    // Far past the limit: a parser that recursed for each bracket without one could exhaust the
    // stack.
    const std::string huge = std::string(100000, '[') + "0";
    EXPECT_EQ(EXP_ASM_Eval(huge.c_str(), 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);
    // Null text gets the same error as an empty expression.
    EXPECT_EQ(EXP_ASM_Eval(nullptr, 10, 0, &value), 0);
    EXPECT_EQ(ERR_GetErrID(), 26207u);
}

// The digits after # come first, then an optional ! or . that must be followed by a file name in
// quotes, closed before the line ends. #10 alone is well formed and fails only at the lookup. The
// bad size letter in [1].Q is reported although there is no target to read.
TEST_F(AsmExpression, LineNumbersThatCannotBeRead) {
    const Row rows[] = {
        {"#", 10, 0, 0, 26200},
        {"#x", 10, 0, 0, 26200},
        {"#10!x", 10, 0, 0, 26207},
        {"#10.\"file", 10, 0, 0, 26207},
        {"#10!\"fi\nle\"", 10, 0, 0, 26207},
        {"#10", 10, 0, 0, 1564},  // nothing loaded: the line table's own error
        {"[1", 10, 0, 0, 26207},
        {"[1].Q", 10, 0, 0, 26205},
    };
    for (const Row& r : rows) check(r);
}

}  // namespace
