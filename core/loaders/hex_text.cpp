/*
 * Converts between bytes and hexadecimal digit pairs, high digit first; decoding checks the whole
 * text before it stores a byte, so a failed call leaves `out` empty.
 */
#include "core/loaders/hex_text.h"

namespace qel::core::loaders {

HexDecode decodeHexPairs(std::string_view digits, std::vector<std::uint8_t>& out) {
    out.clear();
    // This runs before the length test, so "1G3" is reported as NotADigit although its length is
    // odd too.
    for (char c : digits)
        if (hexDigitValue(c) < 0) return HexDecode::NotADigit;
    if (digits.size() % 2 != 0) return HexDecode::OddDigitCount;
    out.reserve(digits.size() / 2);
    // "4F" gives 4 * 16 + 15 = 79. The even length makes i + 1 a valid index.
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(hexDigitValue(digits[i]) * 16 +
                                                hexDigitValue(digits[i + 1])));
    return HexDecode::Ok;
}

void appendHexPairs(std::string& out, std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (std::uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0xF]);
    }
}

std::string_view describe(HexDecode result) {
    switch (result) {
    case HexDecode::Ok: return "";
    case HexDecode::OddDigitCount: return "odd number of hexadecimal digits";
    case HexDecode::NotADigit: return "a character that is not a hexadecimal digit";
    }
    return "";
}

}  // namespace qel::core::loaders
