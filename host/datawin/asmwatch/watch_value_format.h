// The texts of the ASM watch window's cells.
#pragma once

#include "host/datawin/asmwatch/watch_point.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host {

// The Data text of a unit of `unitWidth` bytes (1 to 4) in the radix.
std::string FormatMemValue(std::uint32_t value, WatchRadix radix, std::int32_t unitWidth);

// Which bit of the unit (0 the least significant) a bit number names: on a
// little-endian target the number itself, else counted from the top.
std::int32_t bitPosition(std::int32_t bitNumber, std::int32_t unitWidth, bool littleEndian);

// Upper-case hexadecimal, zero-filled to the digits.
std::string hexAddress(std::uint32_t address, std::int32_t digits);

// The Size and Radix cells.
std::string_view sizeName(WatchSizeCode code);
std::string_view radixName(const AsmWatchPoint& point);
// The Addr:Bit cell; blank while the address is not valid.
std::string addressCellText(const AsmWatchRow& row, std::int32_t digits);

// The radix after this one when the user cycles it.
WatchRadix nextRadix(WatchRadix radix);

}  // namespace qel::host
