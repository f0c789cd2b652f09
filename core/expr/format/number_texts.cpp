/*
 * Turns raw 32-bit words into the texts of the value column: binary, hexadecimal and floating
 * point. Floating values arrive as bit patterns, and special classes get a text in parentheses
 * instead of digits, which isFloatClass relies on to recognise them.
 */
#include "core/expr/format/number_texts.h"

#include <bit>
#include <cstdio>
#include <cstdlib>

namespace qel::core::expr::format {

namespace {

// The C library writes at least two exponent digits; the value column
// always shows three.
std::string exponentText(double value, int fraction) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.*E", fraction, value);
    std::string text(buffer);
    const std::size_t e = text.find('E');
    if (e == std::string::npos || e + 2 > text.size()) return text;
    // Skips the E and the sign, then pads the exponent with zeros. 1.5 with eight decimals goes
    // from 1.50000000E+00 to 1.50000000E+000.
    std::string digits = text.substr(e + 2);
    while (digits.size() < 3) digits.insert(digits.begin(), '0');
    return text.substr(0, e + 2) + digits;
}

}  // namespace

std::string binaryDigits(std::uint32_t count, std::uint32_t value) {
    std::string digits;
    // Runs from the highest digit down, so 6 in five digits is 00110. Positions above bit 31 print
    // as 0.
    for (std::uint32_t i = count; i-- > 0;) digits += (i < 32 && (value >> i & 1u)) ? '1' : '0';
    return digits;
}

std::string hex(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

std::string hex64(std::uint32_t high, std::uint32_t low) {
    char buffer[32];
    // The low half is padded to eight digits, otherwise high 1 and low 2 would read as 0x12.
    std::snprintf(buffer, sizeof buffer, "0x%X%08X", high, low);
    return buffer;
}

std::string floatText(std::uint32_t p) {
    if (p == 0x7F800000u) return "(Inf)";
    if (p == 0xFF800000u) return "(-Inf)";
    // Infinities share the all-ones exponent, so they must be ruled out before this test. Zero
    // passes the next test because its fraction is empty, and prints as a number.
    if ((p & 0x7F800000u) == 0x7F800000u) return "(NaN)";
    if ((p & 0x7F800000u) == 0 && (p & 0x007FFFFFu) != 0) return "(denormalized numbers)";
    return exponentText(static_cast<double>(std::bit_cast<float>(p)), 8);
}

std::string doubleText(std::uint32_t high, std::uint32_t low) {
    if (high == 0x7FF00000u && low == 0) return "(Inf)";
    if (high == 0xFFF00000u && low == 0) return "(-Inf)";
    if ((high & 0x7FF00000u) == 0x7FF00000u) return "(NaN)";
    if ((high & 0x7FF00000u) == 0 && ((high & 0x000FFFFFu) != 0 || low != 0))
        return "(denormalized numbers)";
    const std::uint64_t bits = (std::uint64_t{high} << 32) | low;
    return exponentText(std::bit_cast<double>(bits), 16);
}

bool isFloatClass(const std::string& text) { return !text.empty() && text.front() == '('; }

}  // namespace qel::core::expr::format
