// Integer values of stored settings, read the way the settings have always
// been read: leading blanks, one sign, then "0x" (hexadecimal), "0o" (octal),
// "0b" (binary) or decimal digits up to the first character that is not a
// digit of that base. No digits give 0; too many digits wrap modulo 2^32.
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::settings {

std::int32_t parseProfileInt(std::string_view text);

}  // namespace qel::settings
