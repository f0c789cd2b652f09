// The dump window's "View" profile string: where it shows from, its scroll
// area, its horizontal position and its length, radix and text commands.
#pragma once

#include "host/datawin/dump/dump_layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::host {

struct DumpViewSettings {
    std::uint32_t top = 0;
    std::uint32_t areaStart = 0;
    std::uint32_t areaEnd = 0xFFFF;
    std::int32_t horizontal = 0;
    std::uint32_t lengthCommand = dump_command::kByte;
    std::uint32_t radixCommand = dump_command::kHex;
    std::uint32_t codeCommand = dump_command::kAscii;
};

// All ten fields or nothing. The widths stored with them are derived from
// the length and radix, so they are not taken; a length or radix command
// out of range becomes Byte or Hex, a negative horizontal position 0, and an
// area whose start lies above its end is not taken.
std::optional<DumpViewSettings> parseDumpView(std::string_view text);
std::string formatDumpView(const DumpViewSettings& settings);

}  // namespace qel::host
