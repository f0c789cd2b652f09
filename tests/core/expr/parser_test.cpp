// Texts into postfix chains through CEXP_Get_Symbol_Node: the grammar's
// precedence, the designators' shapes and the texts it refuses.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chain_text.h"
#include "core/api/cexp.h"
#include "core/api/cppdb.h"
#include "core/debuginfo/cv_type_records.h"
#include "core/expr/expression_evaluator.h"
#include "core/target/error_state.h"

namespace qel::test {
namespace {


// The chain's text, or "error N" with the current error when it fails.
std::string parse(const char* text) {
    // Cleared first so that an error number in the result belongs to this call and not to an
    // earlier one.
    core::errorState().clear();
    Symbol_Node_tag* raw = nullptr;
    // A failed call must also leave the output pointer null, so that a caller has no partial chain
    // to delete.
    if (CEXP_Get_Symbol_Node(text, &raw) != 1) {
        EXPECT_EQ(raw, nullptr);
        return "error " + std::to_string(core::errorState().error());
    }
    Chain chain(raw);
    // The chain is linked both ways: the first node has no previous one, and each next node must
    // point back to the node before it.
    EXPECT_EQ(raw->previous, nullptr);
    for (const Symbol_Node_tag* n = raw; n->next; n = n->next) EXPECT_EQ(n->next->previous, n);
    return chainText(raw);
}

// A database whose only typedef is T, so that T scans as a type name.
class Parse : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    // Built once for the whole suite, because the rows only read it. Rows such as T(x) and (T*)p
    // depend on T being known as a type, and so do the refusals of T and a.T.
    static void SetUpTestSuite() {
        LoadDebugInfo::Clear();
        LoadDebugInfo::Init();
        auto* t = new CVModifierType;
        t->SetKind(12);
        LoadDebugInfo::AddType("T", t, 5, kScopeGlobal);
        LoadDebugInfo::EndAllScopes();
    }
    static void TearDownTestSuite() { LoadDebugInfo::Clear(); }
};

TEST_P(Parse, GivesTheChainOrTheError) {
    EXPECT_EQ(parse(GetParam().first), GetParam().second) << GetParam().first;
}

// Operands precede their operator, so the order shows the grouping: a-b-c closes its first
// subtraction before c appears, while a=b=c has both assignments at the end. a|b&c groups from the
// left as (a|b)&c, unlike C. Arguments of a function designator come last one first, each between
// two 1004 nodes. A cast after sizeof belongs to its operand in sizeof (int)a, but sizeof(int)-1
// subtracts 1 from the size. Of several lines only the last one's chain comes back, yet an empty
// or broken last line fails the whole text.
INSTANTIATE_TEST_SUITE_P(
    Chains, Parse,
    ::testing::Values(
        std::pair{"a+b*c", "1002[a] 1002[b] 1002[c] 103 101"},
        std::pair{"a-b-c", "1002[a] 1002[b] 102 1002[c] 102"},
        std::pair{"a=b=c", "1002[a] 1002[b] 1002[c] 115 115"},
        std::pair{"a|b&c", "1002[a] 1002[b] 113 1002[c] 111"},
        std::pair{"a.b.c", "1002[a] 1002[b] 110 1002[c] 110"},
        std::pair{"&a[1]", "1002[a] 1007[1] 16 21"},
        std::pair{"a.b->c", "1002[a] 1002[b] 110 1002[c] 109"},
        std::pair{"(unsigned int**)p", "1002[p] 1015 3[2]"},
        std::pair{"(T*)p", "1002[p] 1011[T] 1012[1] 1010 1013"},
        std::pair{"(struct S)x", "1002[x] 1011[S] 1010 1013"},
        std::pair{"int(x)", "1002[x] 3[0]"}, std::pair{"T(x)", "1002[x] 1011[T] 1010 1013"},
        std::pair{"sizeof(unsigned int*)", "1015 3[1] 1021"},
        std::pair{"sizeof x", "1002[x] 1020"}, std::pair{"sizeof(T)", "1011[T] 1010 1022"},
        std::pair{"sizeof (int)a", "1002[a] 3[0] 1020"},
        std::pair{"sizeof(int)-1", "3[0] 1021 1007[1] 102"},
        std::pair{"sizeof a+b", "1002[a] 1020 1002[b] 101"},
        std::pair{"A::b", "1002[b] 1019[A::]"}, std::pair{"::b", "1002[b] 1019[::]"},
        std::pair{"f(int, char*)", "1004 20[1] 2[0] 1004 1004 3[0] 1004 1002[f] 1005"},
        std::pair{"A::f(int)", "1004 3[0] 1004 1002[f] 1019[A::] 1005"},
        std::pair{"f(unsigned char, signed int*)",
                  "1004 20[1] 3[0] 1014 1004 1004 2[0] 1015 1004 1002[f] 1005"},
        std::pair{"f(class A::C&)", "1004 21 1002[C] 1019[A::] 17 1004 1002[f] 1005"},
        std::pair{"f(struct S*[])", "1004 20[2] 1002[S] 13 1004 1002[f] 1005"},
        std::pair{"f(void)", "1004 1[0] 1004 1002[f] 1005"},
        std::pair{"operator+", "1006 101 1006 1016"},
        std::pair{"operator+(int)", "1004 3[0] 1004 1006 101 1006 1016"},
        std::pair{"operator int()", "1006 3[0] 1006 1016"},
        std::pair{"operator unsigned int(int)", "1004 3[0] 1004 1006 3[0] 1015 1006 1016"},
        std::pair{"A::operator=(int)", "1004 3[0] 1004 1006 115 1006 1019[A::] 1016"},
        std::pair{"A::operator int(char)", "1004 2[0] 1004 1006 3[0] 1006 1019[A::] 1016"},
        std::pair{"operator new[]", "1006 147 1006 1016"},
        std::pair{"(int*)(char)x", "1002[x] 2[0] 3[1]"},
        std::pair{"-a.b", "1002[a] 1002[b] 110 106"}, std::pair{"*a[1]", "1002[a] 1007[1] 16 20[0]"},
        std::pair{"&a+b", "1002[a] 21 1002[b] 101"}, std::pair{"-a.*b", "1002[a] 106 1002[b] 116"},
        std::pair{"a.*b.c", "1002[a] 1002[b] 1002[c] 110 116"},
        std::pair{"a.(b)", "1002[a] 1002[b] 110"},
        std::pair{"a->(b+c)", "1002[a] 1002[b] 1002[c] 101 109"},
        std::pair{"!a", "1002[a] 114"}, std::pair{"'a'", "1007[97]"},
        std::pair{"1.5", "1009[1.500000]"}, std::pair{"\"hi\"", "1017[\"hi\"]"},
        std::pair{"a\nb", "1002[b]"}, std::pair{"a\n\nb", "1002[b]"},
        // refused
        std::pair{"", "error 6401"}, std::pair{"   ", "error 6404"}, std::pair{"f()", "error 6404"},
        std::pair{"f(T)", "error 6404"}, std::pair{"(unsigned)x", "error 6404"},
        std::pair{"(long long)x", "error 6404"}, std::pair{"a == b", "error 6404"},
        std::pair{"a^b", "error 6404"}, std::pair{"a&&b", "error 6404"},
        std::pair{"a<<b", "error 6404"}, std::pair{"a,b", "error 6404"},
        std::pair{"a?b:c", "error 6404"}, std::pair{"a++", "error 6404"},
        std::pair{"a--b", "error 6404"}, std::pair{"T", "error 6404"}, std::pair{"a.T", "error 6404"},
        std::pair{"a->T", "error 6404"}, std::pair{"a\n", "error 6404"},
        std::pair{"a\xFF" "b", "error 6404"}, std::pair{"4294967296", "error 6404"},
        std::pair{"a\x80", "error 6404"}, std::pair{"(a", "error 6404"},
        std::pair{"a\nb+", "error 6404"}, std::pair{"A::operator+", "error 6404"},
        std::pair{"a[]", "error 6404"}, std::pair{"(class C)x", "error 6404"}));

TEST(ParseText, NullTextFailsAsAnEmptyOne) {
    core::errorState().clear();
    Symbol_Node_tag* chain = nullptr;
    EXPECT_EQ(CEXP_Get_Symbol_Node(nullptr, &chain), 0);
    // Two error records are set by the one failure and they differ: the current error is 6401, as
    // for an empty text, while the evaluator keeps 6406.
    EXPECT_EQ(core::errorState().error(), 6401u);
    EXPECT_EQ(core::expr::expressionEvaluator().errorNumber, 6406u);
    EXPECT_EQ(chain, nullptr);
}

TEST(ParseText, LengthIsBoundedBeforeTheTextIsCopied) {
    // The limit counts characters, blanks included: a name and 2044 spaces make 2045 and parse,
    // and one more space is refused although it adds no token.
    std::string longest(2045, ' ');
    longest[0] = 'a';
    EXPECT_EQ(parse(longest.c_str()), "1002[a]");
    EXPECT_EQ(parse((longest + " ").c_str()), "error 6404");
}

// The text is only 199 characters long, far below the length limit, so the count of saved texts is
// what fails. The one added is a string, which shows that strings and names share the same hundred
// slots.
TEST(ParseText, AHundredNamesInALineParseAndOneMoreFails) {
    std::string hundred = "a";
    for (int i = 1; i < 100; ++i) hundred += "+a";
    EXPECT_NE(parse(hundred.c_str()), "error 6404");
    EXPECT_EQ(parse((hundred + "+\"s\"").c_str()), "error 6404");
}

// 1022 parentheses on each side and the name make 2045 characters, the longest text accepted.
// Parentheses leave no node of their own, so the chain is just the name.
TEST(ParseText, DeepNestingFailsWithoutExhaustingTheStack) {
    // The deepest a text of the longest length can nest.
    const std::string nested = std::string(1022, '(') + "a" + std::string(1022, ')');
    EXPECT_EQ(parse(nested.c_str()), "1002[a]");
    std::string negations;
    // The space keeps neighbouring signs apart, as two together would scan as the single token --.
    // The text has 1020*2+1 = 2041 characters, within the limit.
    for (int i = 0; i < 1020; ++i) negations += "- ";
    // The twelve characters end in a space, so at least one more node must follow the first
    // negation.
    EXPECT_EQ(parse((negations + "a").c_str()).substr(0, 12), "1002[a] 106 ");
}

// The first text fails after a name and operators have been read, the second at a byte that ends
// the scan. Anything kept from either would show up as an extra node or an error when c is parsed,
// so the three calls must stay in this order.
TEST(ParseText, AFailedTextLeavesNothingForTheNext) {
    EXPECT_EQ(parse("a +* (b"), "error 6404");
    EXPECT_EQ(parse("a\xFF"), "error 6404");
    EXPECT_EQ(parse("c"), "1002[c]");
}

// There is no expectation to check; the test passes when the call returns.
TEST(ParseText, DeletingNothingIsHarmless) { CEXP_Delete_Symbol_Node(nullptr); }

}  // namespace
}  // namespace qel::test
