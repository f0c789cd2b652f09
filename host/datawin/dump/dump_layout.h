// The dump window's line: 16 bytes, a 10-character address column, then one
// field a unit and an 18-character text field. The unit and the radix fix
// every width.
#pragma once

#include <cstdint>

namespace qel::host {

namespace dump_command {
inline constexpr std::uint32_t kFont = 42000;
inline constexpr std::uint32_t kColor = 42002;
inline constexpr std::uint32_t kAddress = 42004;
inline constexpr std::uint32_t kRadix = 42105;
inline constexpr std::uint32_t kScrollArea = 42200;
inline constexpr std::uint32_t kLength = 42201;
inline constexpr std::uint32_t kByte = 42202;
inline constexpr std::uint32_t kWord = 42203;
inline constexpr std::uint32_t kLword = 42204;
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
inline constexpr std::uint32_t kAscii = 42208;
inline constexpr std::uint32_t kSjis = 42209;
inline constexpr std::uint32_t kJis = 42210;
inline constexpr std::uint32_t kRefresh = 42211;
inline constexpr std::uint32_t kSet = 42212;
inline constexpr std::uint32_t kFill = 42213;
inline constexpr std::uint32_t kMove = 42214;
inline constexpr std::uint32_t kCache = 42215;
}  // namespace dump_command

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
