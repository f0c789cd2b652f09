// Conversion of one word to a number: prefixes "%", "0x" and "@", suffixes
// B, H and O, otherwise the default radix.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::core::expr::asmexpr {

struct ConvertedNumber {
    enum class Kind { Number, NotNumber, Failed } kind = Kind::NotNumber;
    std::uint32_t value = 0;
    std::uint32_t error = 0;  // with Failed: 26210 or 26203
};

ConvertedNumber convertNumber(std::string_view word, std::uint32_t defaultRadix);

// Digits of one radix into a 32-bit value; Failed with 26203 on overflow.
ConvertedNumber convertDigits(std::string_view digits, std::uint32_t radix);

}  // namespace qel::core::expr::asmexpr
