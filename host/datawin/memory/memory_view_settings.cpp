/*
 * Turns the "View" and "RegFollow" strings into structs and back, with numbers separated by
 * commas. The parsers check the values before the window takes them over, and the formatters write
 * the fields in the order the parsers count them.
 */
#include "host/datawin/memory/memory_view_settings.h"

#include "host/datawin/settings_fields.h"

#include <cstdio>

namespace qel::host {

namespace mem_cmd = memory_command;

std::optional<MemoryViewSettings> parseMemoryView(std::string_view text, int screenWidth) {
    // Three hex fields, then eight decimal ones, in the order formatMemoryView writes them. Field
    // 5, the unit, must be there but is not used.
    const auto fields = scanFields(text, "xxxdddddddd");
    if (fields.size() != 11) return std::nullopt;
    MemoryViewSettings settings;
    settings.top = static_cast<std::uint32_t>(fields[0]);
    settings.areaStart = static_cast<std::uint32_t>(fields[1]);
    settings.areaEnd = static_cast<std::uint32_t>(fields[2]);
    if (settings.areaStart > settings.areaEnd) return std::nullopt;
    settings.lengthCommand = fields[3] >= mem_cmd::kByte && fields[3] <= mem_cmd::kLword ? static_cast<std::uint32_t>(fields[3]) : mem_cmd::kByte;
    settings.displayCommand = fields[4] >= mem_cmd::kDec && fields[4] <= mem_cmd::kJis ? static_cast<std::uint32_t>(fields[4]) : mem_cmd::kHex;
    if (fields[6] >= 0 && fields[6] < screenWidth) settings.borderX = static_cast<std::int32_t>(fields[6]);
    for (std::size_t i = 0; i < 4; ++i) settings.feedback[i] = static_cast<std::int32_t>(fields[7 + i]);
    return settings;
}

std::string formatMemoryView(const MemoryViewSettings& s) {
    const int unit = s.lengthCommand == mem_cmd::kWord ? 2 : s.lengthCommand == mem_cmd::kLword ? 4 : 1;
    char text[200];
    // The longest result is 24 hex digits, 88 characters of decimals and 10 commas, 122 in all, so
    // the buffer holds it.
    std::snprintf(text, sizeof text, "%x,%x,%x,%d,%d,%d,%d,%d,%d,%d,%d", s.top, s.areaStart, s.areaEnd,
                  static_cast<int>(s.lengthCommand), static_cast<int>(s.displayCommand), unit, s.borderX, s.feedback[0],
                  s.feedback[1], s.feedback[2], s.feedback[3]);
    return text;
}

std::optional<RegisterFollow> parseRegisterFollow(std::string_view text, int rows) {
    const auto fields = scanFields(text, "dd");
    if (fields.size() != 2) return std::nullopt;
    // A readable string with a bad row gives "not following", while an unreadable one gives
    // nothing. With 16 rows "1,20" comes back as false and row 0.
    if (fields[0] == 0 || fields[1] < 0 || fields[1] >= rows) return RegisterFollow{};
    return RegisterFollow{true, static_cast<int>(fields[1])};
}

std::string formatRegisterFollow(const RegisterFollow& follow) {
    return std::to_string(follow.following ? 1 : 0) + "," + std::to_string(follow.row);
}

}  // namespace qel::host
