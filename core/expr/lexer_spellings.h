// The fixed spellings of the expression scanner: operators and punctuators
// of expressions, the operator names accepted after "operator", and the
// keywords. An identifier spelled like one of them is that token.
#pragma once

#include <array>
#include <string_view>

namespace qel::core::expr {

inline constexpr std::array<std::string_view, 48> kFixedSpellings{
    // expressions
    "=", "+", "-", "*", "/", "%", "(", ")", "[", "]", ",", ".", "->", "&", "|", "!", ".*", "->*",
    // operator names
    "^", "~", "<", ">", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|=", "<<", ">>", ">>=", "<<=",
    "==", "!=", "<=", ">=", "&&", "||", "++", "--", "()", "[]", "new", "delete", "new[]",
    "delete[]"};

inline constexpr std::array<std::string_view, 17> kKeywords{
    "char", "double", "float", "int",  "long",   "short",  "bool",    "wchar_t", "signed",
    "unsigned", "struct", "union", "enum", "class", "void", "sizeof", "operator"};

// Most saved texts (names, type names, scopes, strings) of one line.
inline constexpr int kTextSlots = 100;

}  // namespace qel::core::expr
