// Reading and writing the comma-separated numbers a data window keeps its
// layout in, one profile string a window. The reading is as forgiving as
// the strings' writers were (spaces before a number, a "0x" before a
// hexadecimal one, anything after the last field) but never reads a number
// that does not fit 32 bits.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qel::host {

// kinds: 'x' an unsigned hexadecimal number, 'd' a signed decimal one, in
// order, separated by commas. The numbers read before the first that does
// not parse; hexadecimal ones as their 32-bit pattern.
std::vector<std::int64_t> scanFields(std::string_view text, std::string_view kinds);

}  // namespace qel::host
