/*
 * Turns the dump window's settings into one comma-separated profile string and back. Both
 * directions depend on the same field order: three hexadecimal addresses, then seven decimal
 * numbers.
 */
#include "host/datawin/dump/dump_view_settings.h"

#include "host/datawin/settings_fields.h"

#include <cstdio>

namespace qel::host {

std::optional<DumpViewSettings> parseDumpView(std::string_view text) {
    const auto fields = scanFields(text, "xxxddddddd");
    if (fields.size() != 10) return std::nullopt;
    DumpViewSettings settings;
    settings.top = static_cast<std::uint32_t>(fields[0]);
    settings.areaStart = static_cast<std::uint32_t>(fields[1]);
    settings.areaEnd = static_cast<std::uint32_t>(fields[2]);
    if (settings.areaStart > settings.areaEnd) return std::nullopt;
    settings.horizontal = fields[3] < 0 ? 0 : static_cast<std::int32_t>(fields[3]);
    const auto length = static_cast<std::uint32_t>(fields[4]);
    settings.lengthCommand = fields[4] >= dump_command::kByte && length <= dump_command::kLword ? length : dump_command::kByte;
    const auto radix = static_cast<std::uint32_t>(fields[5]);
    settings.radixCommand = fields[5] >= dump_command::kDec && radix <= dump_command::kHex ? radix : dump_command::kHex;
    settings.codeCommand = static_cast<std::uint32_t>(fields[9]);
    return settings;
}

// The three derived widths are written although parsing skips them, because they keep the code
// command in tenth place, where fields[9] reads it.
std::string formatDumpView(const DumpViewSettings& s) {
    const DumpLayout layout = dumpLayout(s.lengthCommand, s.radixCommand);
    char text[160];
    // At its longest the text has three numbers of 8 digits, seven of 11 characters and nine
    // commas, 110 in all, so 160 is enough.
    std::snprintf(text, sizeof text, "%x,%x,%x,%d,%d,%d,%d,%d,%d,%d", s.top, s.areaStart, s.areaEnd, s.horizontal,
                  static_cast<int>(s.lengthCommand), static_cast<int>(s.radixCommand), layout.lineWidth, layout.unitSize,
                  layout.digits, static_cast<int>(s.codeCommand));
    return text;
}

}  // namespace qel::host
