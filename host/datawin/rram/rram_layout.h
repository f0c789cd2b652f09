// How the RAM monitor lays out a row of 16 bytes: cell and row widths per
// unit and radix, the text of one unit (in parentheses when its bytes were
// touched differently), the runs a row is drawn in, and the area base that
// keeps the whole area under the target's top address.
#pragma once

#include "platform/portable_types.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel::host {

namespace rram_radix {
inline constexpr std::uint32_t kDec = 42205;
inline constexpr std::uint32_t kHex = 42206;
}  // namespace rram_radix

inline constexpr int kRramBytesPerRow = 16;
inline constexpr int kRramAddressColumn = 10;
inline constexpr int kRramCharacterColumn = 18;

// Bytes of a unit for a data length command (1 for anything unknown).
QEL_EXPORT int rramUnitBytes(std::uint32_t dataLength);
// One cell's width in characters, blanks included.
QEL_EXPORT int rramCellWidth(std::uint32_t dataLength, std::uint32_t radix);
// A row: the address column, the cells, and the character column if shown.
QEL_EXPORT int rramRowWidth(std::uint32_t dataLength, std::uint32_t radix, bool characters);

// One unit's text from its bytes in address order; `bigEndian` assembles
// words and long words. Bytes with different attributes put the value in
// parentheses instead of blanks.
QEL_EXPORT std::string rramUnitText(const std::uint8_t* bytes, const std::uint8_t* attributes, int unitBytes,
                                    std::uint32_t radix, bool bigEndian);

// A run of units of a row drawn as one text: first unit, count, whether
// they changed, and their attribute (the first byte's).
struct RramRun {
    int firstUnit = 0;
    int units = 0;
    bool changed = false;
    std::uint8_t attribute = 0;
    bool operator==(const RramRun&) const = default;
};
// The runs of consecutive units with equal change state and attributes.
QEL_EXPORT std::vector<RramRun> rramRuns(const std::vector<bool>& changed,
                                         const std::vector<std::vector<std::uint8_t>>& attributes);

// The heading's address cell while the target runs.
QEL_EXPORT std::string rramIntervalText(std::int32_t milliseconds);

// The base of an area of `size` bytes that holds `address`: the address,
// moved down so the area ends at the top address at most, then below the
// last mapped address when not all of it is mapped, masked; never below 0.
QEL_EXPORT std::uint32_t rramNewBase(std::uint32_t address, std::uint32_t size, std::uint32_t top,
                                     std::optional<std::uint32_t> lastMapped, std::uint32_t mask);

}  // namespace qel::host
