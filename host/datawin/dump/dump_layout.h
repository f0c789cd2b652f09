// The dump window's line: 16 bytes, a 10-character address column, then one
// field a unit and an 18-character text field. The unit and the radix fix
// every width.
#pragma once

#include "host/datawin/memaccess/memory_view_basics.h"

#include <cstdint>

namespace qel::host {

namespace dump_command = memory_view_command;

inline constexpr int kDumpBytesPerLine = 16;
inline constexpr int kDumpAddressChars = 10;
inline constexpr int kDumpTextChars = 18;

struct DumpLayout {
    int unitSize = 1;
    int digits = 2;
    int unitsPerLine = 16;
    int lineWidth = 92;
};

// Anything but Word and Lword is Byte, anything but Dec is Hex.
constexpr DumpLayout dumpLayout(std::uint32_t lengthCommand, std::uint32_t radixCommand) {
    const int unit = lengthCommand == dump_command::kWord ? 2 : lengthCommand == dump_command::kLword ? 4 : 1;
    const bool dec = radixCommand == dump_command::kDec;
    const int digits = unit == 1 ? (dec ? 3 : 2) : unit == 2 ? (dec ? 5 : 4) : (dec ? 10 : 8);
    const int units = kDumpBytesPerLine / unit;
    return {unit, digits, units, kDumpAddressChars + units * (digits + 2) + kDumpTextChars};
}

static_assert(dumpLayout(dump_command::kByte, dump_command::kHex).lineWidth == 92);
static_assert(dumpLayout(dump_command::kByte, dump_command::kDec).lineWidth == 108);
static_assert(dumpLayout(dump_command::kWord, dump_command::kHex).lineWidth == 76);
static_assert(dumpLayout(dump_command::kWord, dump_command::kDec).lineWidth == 84);
static_assert(dumpLayout(dump_command::kLword, dump_command::kHex).lineWidth == 68);
static_assert(dumpLayout(dump_command::kLword, dump_command::kDec).lineWidth == 76);

}  // namespace qel::host
