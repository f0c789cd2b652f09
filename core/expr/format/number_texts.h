// Digits of the value column: binary digit runs, hexadecimal and decimal
// words, and floating-point values with their special classes.
#pragma once

#include <cstdint>
#include <string>

namespace qel::core::expr::format {

// count digits of the low bits of value, most significant first; digits
// above bit 31 are 0.
std::string binaryDigits(std::uint32_t count, std::uint32_t value);
std::string hex(std::uint32_t value);       // "0x%X"
std::string hex64(std::uint32_t high, std::uint32_t low);  // "0x%X%08X"
// "(Inf)", "(-Inf)", "(NaN)", "(denormalized numbers)", else the value with
// 8 fraction digits and a three-digit exponent (1.50000000E+000).
std::string floatText(std::uint32_t bits);
// The same for a double's two words, with 16 fraction digits.
std::string doubleText(std::uint32_t high, std::uint32_t low);
// Whether the text is one of the special classes (they carry their own
// parentheses).
bool isFloatClass(const std::string& text);

}  // namespace qel::core::expr::format
