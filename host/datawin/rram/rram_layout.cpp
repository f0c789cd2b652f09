/*
 * Computes widths, texts, runs and the area base for the RAM monitor, as functions without state.
 * Widths count characters. The cell widths in rramCellWidth and the digit counts in rramUnitText
 * have to be changed together, or the columns no longer line up with the row width.
 */
#include "host/datawin/rram/rram_layout.h"

#include "host/datawin/rram/rram_data.h"

#include <cstdio>

namespace qel::host {

int rramUnitBytes(std::uint32_t dataLength) {
    return dataLength == rram_length::kWord ? 2 : dataLength == rram_length::kLword ? 4 : 1;
}

int rramCellWidth(std::uint32_t dataLength, std::uint32_t radix) {
    // A cell is the digits plus one place on each side for a blank or parenthesis: a word takes 4
    // + 2 = 6 in hexadecimal and 5 + 2 = 7 in decimal.
    const bool dec = radix == rram_radix::kDec;
    switch (rramUnitBytes(dataLength)) {
    case 2: return dec ? 7 : 6;
    case 4: return dec ? 12 : 10;
    default: return dec ? 5 : 4;
    }
}

int rramRowWidth(std::uint32_t dataLength, std::uint32_t radix, bool characters) {
    // Words in hexadecimal give 16 / 2 * 6 = 48, and with the address and character columns 10 +
    // 48 + 18 = 76.
    const int cells = kRramBytesPerRow / rramUnitBytes(dataLength) * rramCellWidth(dataLength, radix);
    return kRramAddressColumn + cells + (characters ? kRramCharacterColumn : 0);
}

std::string rramUnitText(const std::uint8_t* bytes, const std::uint8_t* attributes, int unitBytes,
                         std::uint32_t radix, bool bigEndian) {
    if (unitBytes != 2 && unitBytes != 4) unitBytes = 1;
    std::uint32_t value = 0;
    bool mixed = false;
    for (int i = 0; i < unitBytes; ++i) {
        // Visits the most significant byte first: the bytes 12 34 become 1234 in big-endian order
        // and 3412 otherwise.
        const int k = bigEndian ? i : unitBytes - 1 - i;
        value = value << 8 | bytes[k];
        if (attributes[i] != attributes[0]) mixed = true;
    }
    const bool dec = radix == rram_radix::kDec;
    const int digits = unitBytes == 1 ? (dec ? 3 : 2) : unitBytes == 2 ? (dec ? 5 : 4) : (dec ? 10 : 8);
    char text[24];
    std::snprintf(text, sizeof text, dec ? "%c%0*lu%c" : "%c%0*lX%c", mixed ? '(' : ' ', digits,
                  static_cast<unsigned long>(value), mixed ? ')' : ' ');
    return text;
}

std::vector<RramRun> rramRuns(const std::vector<bool>& changed,
                              const std::vector<std::vector<std::uint8_t>>& attributes) {
    std::vector<RramRun> runs;
    // Units beyond the shorter of the two lists are left out.
    const std::size_t n = std::min(changed.size(), attributes.size());
    for (std::size_t u = 0; u < n; ++u) {
        // The test for an existing run comes first, so u is at least 1 when attributes[u - 1] is
        // read. All attributes of a unit are compared, although the run stores just the first.
        const bool same = !runs.empty() && runs.back().changed == changed[u] &&
                          attributes[u] == attributes[u - 1];
        if (same) {
            ++runs.back().units;
        } else {
            runs.push_back({static_cast<int>(u), 1, changed[u],
                            attributes[u].empty() ? std::uint8_t{0} : attributes[u].front()});
        }
    }
    return runs;
}

std::string rramIntervalText(std::int32_t milliseconds) {
    char text[32];
    std::snprintf(text, sizeof text, "[%5dms]", static_cast<int>(milliseconds));
    return text;
}

std::uint32_t rramNewBase(std::uint32_t address, std::uint32_t size, std::uint32_t top,
                          std::optional<std::uint32_t> lastMapped, std::uint32_t mask) {
    // Held in 64 bits so the end of the area cannot wrap. With size 0x100 and top 0xFFFF, address
    // 0xFFF0 would end at 0x100EF, so the base moves down to 0xFF00.
    std::uint64_t base = address;
    // The area ends at the top address at most; a top below the size
    // leaves 0, not a wrapped address.
    if (size > 0 && base + size - 1 > top) base = std::uint64_t(top) + 1 >= size ? std::uint64_t(top) + 1 - size : 0;
    // A last mapped address replaces the result so far: 0xEFFF with size 0x100 gives 0xEEFF. The
    // mask comes last and can lower it further, with 0xFFFFFFF0 to 0xEEF0.
    if (lastMapped) base = *lastMapped >= size ? *lastMapped - size : 0;
    return static_cast<std::uint32_t>(base) & mask;
}

}  // namespace qel::host
