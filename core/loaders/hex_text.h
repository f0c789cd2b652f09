// Hexadecimal digits of the record formats, read and written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel::core::loaders {

// The value of one hexadecimal digit, either case; -1 for anything else.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

enum class HexDecode { Ok, OddDigitCount, NotADigit };

// Turns digit pairs into bytes; `out` is replaced.
HexDecode decodeHexPairs(std::string_view digits, std::vector<std::uint8_t>& out);

// Appends the bytes as upper-case digit pairs.
void appendHexPairs(std::string& out, std::span<const std::uint8_t> bytes);

// The text of a decoding failure, for an error message.
std::string_view describe(HexDecode result);

}  // namespace qel::core::loaders
