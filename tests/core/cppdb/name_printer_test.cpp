// Function names as the windows show them, and the names of operator and
// conversion functions the evaluator looks up.
#include <gtest/gtest.h>

#include <string>

#include "debug_program_fixture.h"

namespace {

// Pins down the exact text Mangle gives for function, operator and conversion names. Function
// records come from the fixture's database by id or are built on the stack. Operator and
// conversion cases run without a DebugProgram, as a number or a filled CParameter is their whole
// input.
TEST(NamePrinter, MemberFunctionsCarryTheirClass) {
    DebugProgram program;
    EXPECT_STREQ(Mangle::demangle(RefDebugInfo::ID2Func(ids::kGet)), "Derived::get");
    EXPECT_STREQ(Mangle::demangle(RefDebugInfo::ID2Func(ids::kMain)), "main");
    CVFunctionImpl orphan;
    orphan.SetName("lost");
    orphan.SetClassType(9999);  // no such class: printed without one
    EXPECT_STREQ(Mangle::demangle(&orphan), "lost");
}

TEST(NamePrinter, LongNamesAreCutToTheBuffer) {
    const std::string name(5000, 'x');
    CVFunctionImpl f;
    f.SetName(name.c_str());
    // Of the 5000 characters 3071 are kept, which with the terminator makes 3072 bytes.
    EXPECT_EQ(std::string(Mangle::demangle(&f)), std::string(3071, 'x'));
}

TEST(NamePrinter, OperatorNames) {
    EXPECT_STREQ(Mangle::OperatorName(135), "operator ==");
    EXPECT_STREQ(Mangle::OperatorName(112), "operator &");
    EXPECT_STREQ(Mangle::OperatorName(101), "operator +");
    EXPECT_STREQ(Mangle::OperatorName(148), "operator delete[]");
    // 149 is still accepted but has no symbol, so only the prefix comes back; 100 and 150 give
    // null instead.
    EXPECT_STREQ(Mangle::OperatorName(149), "operator ");
    EXPECT_EQ(Mangle::OperatorName(100), nullptr);
    EXPECT_EQ(Mangle::OperatorName(150), nullptr);
}

TEST(NamePrinter, ConversionOperatorNames) {
    struct Case {
        std::vector<std::uint32_t> kinds;
        bool isSigned;
        const char* typeName;
        const char* scopeName;
        const char* expected;
    };
    // In {13, 20, 20} the 13 gives "struct", then come the name, a space and one star for each 20.
    // The 22, 21 and 23 ahead of 5 add no text.
    const Case cases[] = {
        {{3}, false, "", "", "operator unsigned int "},
        {{2, 20}, true, "", "", "operator char *"},
        {{22, 21, 23, 5}, true, "", "", "operator long "},
        {{13, 20, 20}, true, "Point", "", "operator struct Point **"},
        {{17}, true, "Inner", "Outer::", "operator class Outer::Inner "},
        {{12}, true, "", "", "operator  "},
    };
    for (const Case& c : cases) {
        CParameter p;
        p.kinds = c.kinds;
        p.isSigned = c.isSigned;
        p.typeName = c.typeName;
        p.scopeName = c.scopeName;
        EXPECT_STREQ(Mangle::ConversionOperatorName(&p), c.expected);
    }
}

}  // namespace
