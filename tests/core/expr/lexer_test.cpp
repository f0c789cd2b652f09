// The scanner's longest-match rules, token by token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expr/lexer.h"

namespace qel::core::expr {
namespace {

// Each token as one word: its kind and what it carries.
std::string render(const Token& t) {
    // The cases have no default; a kind outside them falls through to "?" and so fails the
    // comparison in a row.
    switch (t.kind) {
    case TokenKind::End: return "END";
    case TokenKind::Newline: return "NL";
    case TokenKind::Fixed: return "'" + t.text + "'";
    case TokenKind::Identifier: return "ID(" + t.text + ")";
    case TokenKind::TypeName: return "TYPE(" + t.text + ")";
    case TokenKind::Integer: return "INT(" + std::to_string(t.integer) + ")";
    case TokenKind::Floating: return "FLT(" + std::to_string(t.floating) + ")";
    case TokenKind::Scope: return "SCOPE(" + t.text + ")";
    case TokenKind::String: return "STR(" + t.text + ")";
    case TokenKind::BadNumber: return "BAD";
    case TokenKind::HighByte: return "HIGH";
    case TokenKind::Other: return "CHAR(" + t.text + ")";
    case TokenKind::TooManyTexts: return "FULL";
    }
    return "?";
}

// Only T and u8 count as type names here, so any other word that is no keyword comes out as ID.
// The End token is rendered before returning, which is why the expected text of each row closes
// with END.
std::string scan(const std::string& text) {
    Lexer lexer(text, [](std::string_view name) { return name == "T" || name == "u8"; });
    std::string out;
    for (Token t = lexer.next();; t = lexer.next()) {
        if (!out.empty()) out += ' ';
        out += render(t);
        if (t.kind == TokenKind::End) return out;
    }
}

struct Case {
    const char* text;
    const char* tokens;
};

class Tokens : public ::testing::TestWithParam<Case> {};

TEST_P(Tokens, ScanAsTheLongestMatchWithTheEarlierRuleOnATie) {
    EXPECT_EQ(scan(GetParam().text), GetParam().tokens) << GetParam().text;
}

// Some rows worked through: 017 is octal, 1*8+7 = 15, but 09 stops after the 0, since 9 is no
// octal digit, and gives two integers. 4294967295 is the largest integer taken and one more is
// BAD. A quoted byte is unsigned, so 0x80 gives 128, while the same byte unquoted is HIGH. Byte
// 0xFF ends the scan, so the b after it never appears; that literal is written in two pieces
// because b would otherwise be read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Tokens,
    ::testing::Values(
        Case{"e5", "ID(e5) END"}, Case{"E+5", "FLT(0.000000) END"},
        Case{"e+5", "FLT(0.000000) END"}, Case{"x-e+5", "ID(x) '-' FLT(0.000000) END"},
        Case{"1e5", "FLT(100000.000000) END"}, Case{"1.e5", "FLT(100000.000000) END"},
        Case{".e5", "FLT(0.000000) END"}, Case{"1.", "INT(1) '.' END"},
        Case{"1.5", "FLT(1.500000) END"}, Case{".5", "FLT(0.500000) END"},
        Case{"09", "INT(0) INT(9) END"}, Case{"0x", "INT(0) ID(x) END"},
        Case{"017", "INT(15) END"}, Case{"0xFFFFFFFF", "INT(4294967295) END"},
        Case{"4294967296", "BAD END"}, Case{"99999999999999999999", "BAD END"},
        Case{"0x100000000", "BAD END"}, Case{"'a'", "INT(97) END"},
        Case{"'ab'", "CHAR(') ID(ab) CHAR(') END"}, Case{"'\x80'", "INT(128) END"},
        Case{"'\xFE'", "INT(254) END"}, Case{"\x80", "HIGH END"},
        Case{"A::B::c", "SCOPE(A::B::) ID(c) END"}, Case{"A :: b", "ID(A) SCOPE(::) ID(b) END"},
        Case{"~A", "ID(~A) END"}, Case{"A::~A", "SCOPE(A::) ID(~A) END"},
        Case{"::", "SCOPE(::) END"}, Case{"::A::b", "SCOPE(::A::) ID(b) END"},
        Case{"~A::x", "SCOPE(~A::) ID(x) END"}, Case{"~", "'~' END"},
        Case{"new[]", "'new[]' END"}, Case{"new []", "'new' '[]' END"},
        Case{"new[ ]", "'new' '[' ']' END"}, Case{"delete[]", "'delete[]' END"},
        Case{"newer", "ID(newer) END"}, Case{"()", "'()' END"}, Case{"( )", "'(' ')' END"},
        Case{"a--b", "ID(a) '--' ID(b) END"}, Case{"a - -b", "ID(a) '-' '-' ID(b) END"},
        Case{"a\nb", "ID(a) NL ID(b) END"}, Case{"a\rb", "ID(a) CHAR(\r) ID(b) END"},
        Case{"p->*q.*r", "ID(p) '->*' ID(q) '.*' ID(r) END"},
        Case{"a>>=b<<=c", "ID(a) '>>=' ID(b) '<<=' ID(c) END"},
        Case{"int integer", "'int' ID(integer) END"}, Case{"sizeof operator", "'sizeof' 'operator' END"},
        Case{"\"a b\"", "STR(\"a b\") END"}, Case{"\"open", "CHAR(\") ID(open) END"},
        Case{"(T)u8 x", "'(' TYPE(T) ')' TYPE(u8) ID(x) END"}, Case{"a\xFF" "b", "ID(a) END"},
        Case{"a:b", "ID(a) CHAR(:) ID(b) END"}, Case{"\t a", "ID(a) END"}));

// Of the 101 names the last is refused, yet it is consumed: the token after TooManyTexts is the
// newline, not the same name again.
TEST(Lexer, SavesAHundredTextsALineAndRefusesTheNext) {
    std::string line;
    for (int i = 0; i < 101; ++i) line += "a ";
    // With no type-name callback given, the names scan as plain identifiers.
    Lexer lexer(line + "\nb", nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(lexer.next().kind, TokenKind::Identifier) << i;
    EXPECT_EQ(lexer.next().kind, TokenKind::TooManyTexts);
    EXPECT_EQ(lexer.next().kind, TokenKind::Newline);
    // The slots are freed by this call, made between two lines, and the b of the second line then
    // scans normally.
    lexer.resetTexts();
    EXPECT_EQ(lexer.next().kind, TokenKind::Identifier);
}

// Exactly 100 names use up the slots, so the constant is the first token to find none free. It is
// refused although it would come back as an integer, as 'a' does in the table above.
TEST(Lexer, ACharacterConstantNeedsAFreeSlotWithoutTakingOne) {
    std::string line;
    for (int i = 0; i < 100; ++i) line += "a ";
    Lexer lexer(line + "'c'", nullptr);
    for (int i = 0; i < 100; ++i) lexer.next();
    EXPECT_EQ(lexer.next().kind, TokenKind::TooManyTexts);
}

}  // namespace
}  // namespace qel::core::expr
