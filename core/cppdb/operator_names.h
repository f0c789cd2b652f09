// The evaluator's operator codes and the texts under which operator
// functions are named; several codes share one text (unary and binary forms).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qel::core::cppdb {

inline constexpr std::int32_t kFirstOperatorCode = 101;
inline constexpr std::array<std::string_view, 49> kOperatorTexts{
    "+",  "-",  "*",  "/",   "%",   "-",  "+",  "*",  "->", ".",   "&",      "&",     "|",
    "!",  "=",  ".*", "->*", ",",   "^",  "~",  "<",  ">",  "+=",  "-=",     "*=",    "/=",
    "%=", "^=", "&=", "|=",  "<<",  ">>", "<<=", ">>=", "==", "!=", "<=",     ">=",    "&&",
    "||", "++", "--", "()",  "[]",  "new", "delete", "new[]", "delete[]", ""};

}  // namespace qel::core::cppdb
