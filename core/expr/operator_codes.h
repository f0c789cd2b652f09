// The operators an operator designator may name, with their codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qel::core::expr {

// The spelling views a string literal, so an entry can be copied freely without owning any text.
struct OperatorCode {
    std::string_view spelling;
    std::int32_t code;
};

// The array size is part of the type: a new operator needs 42 raised with it. Codes must stay
// within the range isOperatorCode accepts, and those shared with expression nodes must equal the
// constants there, as "+" and kAdd are both 101.
inline constexpr std::array<OperatorCode, 42> kOperatorCodes{{
    {"=", 115},   {"+", 101},   {"-", 102},   {"*", 103},   {"/", 104},   {"%", 105},
    {"&", 111},   {"|", 113},   {"!", 114},   {"^", 119},   {"~", 120},   {"<", 121},
    {">", 122},   {"+=", 123},  {"-=", 124},  {"*=", 125},  {"/=", 126},  {"%=", 127},
    {"^=", 128},  {"&=", 129},  {"|=", 130},  {"<<", 131},  {">>", 132},  {"<<=", 133},
    {">>=", 134}, {"==", 135},  {"!=", 136},  {"<=", 137},  {">=", 138},  {"&&", 139},
    {"||", 140},  {"++", 141},  {"--", 142},  {",", 118},   {"->", 109},  {"->*", 117},
    {"()", 143},  {"[]", 144},  {"new", 145}, {"delete", 146}, {"new[]", 147},
    {"delete[]", 148},
}};

// Compares whole spellings, so "<<=" gives 133 and can't stop at "<<"; an unlisted spelling gives
// nothing.
constexpr std::optional<std::int32_t> operatorCode(std::string_view spelling) {
    for (const OperatorCode& op : kOperatorCodes)
        if (op.spelling == spelling) return op.code;
    return std::nullopt;
}

}  // namespace qel::core::expr
