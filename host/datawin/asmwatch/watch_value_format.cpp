/*
 * Turns watch values, addresses and enumeration codes into the text of the watch window's cells.
 * FormatMemValue first limits the value to its unit's bytes, then hands it to the decimal or
 * binary helper or prints hexadecimal itself. The functions share no state, so they can be called
 * in any order.
 */
#include "host/datawin/asmwatch/watch_value_format.h"

#include <algorithm>
#include <cstdio>

namespace qel::host {

namespace {

// Four bytes are handled apart because shifting a 32-bit value by 32 is undefined. Width 0 gives
// 0, and width 2 gives 0xFFFF.
std::uint32_t mask(std::int32_t width) {
    return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
}

// Adds the signed reading in brackets when the unit's top bit is set: one byte 0xF0 gives "240
// (-16)", while 0x7F gives "127".
std::string decimal(std::uint32_t value, std::int32_t width) {
    char text[32];
    if (width == 1 || width == 2) {
        const std::uint32_t span = width == 1 ? 0x100u : 0x10000u;
        if (value < span / 2)
            std::snprintf(text, sizeof text, "%u", value);
        else
            std::snprintf(text, sizeof text, "%u (-%u)", value, span - value);
    } else if (static_cast<std::int32_t>(value) < 0) {
        std::snprintf(text, sizeof text, "%u (%d)", value, static_cast<std::int32_t>(value));
    } else {
        std::snprintf(text, sizeof text, "%u", value);
    }
    return text;
}

// Separators follow a bit with more still to come, so none trails: one byte 0xA5 gives
// "1010:0101", and two bytes have a space between them.
std::string binary(std::uint32_t value, std::int32_t width) {
    std::string text;
    for (std::int32_t bit = width * 8 - 1; bit >= 0; --bit) {
        text += (value >> bit) & 1u ? '1' : '0';
        if (bit == 0) break;
        if (bit % 8 == 0)
            text += ' ';
        else if (bit % 4 == 0)
            text += ':';
    }
    return text;
}

}  // namespace

std::string FormatMemValue(std::uint32_t value, WatchRadix radix, std::int32_t unitWidth) {
    // A width of 0 masks the value to 0, which prints as "0" in hexadecimal and decimal and as an
    // empty text in binary.
    const std::int32_t width = std::clamp(unitWidth, 0, 4);
    value &= mask(width);
    switch (radix) {
    case WatchRadix::Dec: return decimal(value, width);
    case WatchRadix::Bin: return binary(value, width);
    case WatchRadix::Hex: break;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", 2 * width, value);
    return text;
}

// On a target that is not little-endian, bit 0 of a two-byte unit is position 2 * 8 - 0 - 1 = 15.
std::int32_t bitPosition(std::int32_t bitNumber, std::int32_t unitWidth, bool littleEndian) {
    return littleEndian ? bitNumber : unitWidth * 8 - bitNumber - 1;
}

std::string hexAddress(std::uint32_t address, std::int32_t digits) {
    char text[16];
    // The clamp matters because printf takes a negative width as left alignment.
    std::snprintf(text, sizeof text, "%0*X", std::clamp(digits, 0, 8), address);
    return text;
}

std::string_view sizeName(WatchSizeCode code) {
    switch (code) {
    case WatchSizeCode::Hword: return "Hword";
    case WatchSizeCode::Word: return "Word";
    case WatchSizeCode::Dword: return "Dword";
    case WatchSizeCode::Lword: return "Lword";
    case WatchSizeCode::Byte: break;
    }
    return "Byte";
}

std::string_view radixName(const AsmWatchPoint& point) {
    if (point.isBit()) return "Bit";
    switch (point.radix) {
    case WatchRadix::Dec: return "Dec";
    case WatchRadix::Bin: return "Bin";
    case WatchRadix::Hex: break;
    }
    return "Hex";
}

std::string addressCellText(const AsmWatchRow& row, std::int32_t digits) {
    if (!row.value.addressValid) return {};
    std::string text = hexAddress(row.value.address, digits);
    if (row.point.isBit()) text += ":" + std::to_string(row.point.bitNumber);
    return text;
}

WatchRadix nextRadix(WatchRadix radix) {
    switch (radix) {
    case WatchRadix::Hex: return WatchRadix::Dec;
    case WatchRadix::Dec: return WatchRadix::Bin;
    case WatchRadix::Bin: break;
    }
    return WatchRadix::Hex;
}

}  // namespace qel::host
