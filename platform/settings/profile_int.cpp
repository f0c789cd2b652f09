/*
 * Turns setting text into a 32-bit number in one pass, without reporting errors: unusable text
 * simply ends the digits.
 */
#include "platform/settings/profile_int.h"

namespace qel::settings {
namespace {

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // Above every base, so any other character stops the digit loop.
    return 99;
}

}  // namespace

std::int32_t parseProfileInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t base = 10;
    // Needs a character after the zero, so "0" alone stays decimal. Only lowercase prefixes count:
    // "0X1F" gives 0.
    if (i + 1 < text.size() && text[i] == '0') {
        switch (text[i + 1]) {
        case 'x': base = 16; break;
        case 'o': base = 8; break;
        case 'b': base = 2; break;
        default: break;
        }
        if (base != 10) i += 2;
    }
    std::uint32_t total = 0;
    for (; i < text.size(); ++i) {
        const int digit = digitValue(text[i]);
        if (digit >= int(base)) break;
        total = total * base + std::uint32_t(digit);
    }
    // Unsigned arithmetic keeps wrapping defined: "4294967295" gives -1, and so does "-1".
    if (negative) total = 0u - total;
    return static_cast<std::int32_t>(total);
}

}  // namespace qel::settings
