/*
 * Converts a font description to one line of fourteen comma-separated fields and back. Both
 * directions rely on the same field order, the face name, five 32-bit numbers and eight bytes, so
 * a change to one needs the same change in the other. Parsing stops at the first bad field and
 * then returns nothing rather than a partly filled font.
 */
#include "host/datawin/register/register_font_setting.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace qel::host {

namespace {

// Blanks are trimmed here because from_chars accepts none in front, and a carriage return may
// remain at the line's end. The number must use up the whole field, so "12x" and "+5" are refused.
std::optional<long> number(std::string_view field, long low, long high) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\r')) field.remove_suffix(1);
    long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value, 10);
    if (field.empty() || error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    if (value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

std::string formatRegisterFont(const FontDescription& f) {
    char text[200];
    // The precision limits the read to the array, even if the face name fills it without a
    // terminator.
    std::snprintf(text, sizeof text, "%.*s,%ld,%ld,%ld,%ld,%ld,%d,%d,%d,%d,%d,%d,%d,%d",
                  static_cast<int>(strnlen(f.faceName, sizeof f.faceName)), f.faceName, static_cast<long>(f.height),
                  static_cast<long>(f.width), static_cast<long>(f.escapement), static_cast<long>(f.orientation),
                  static_cast<long>(f.weight), f.italic, f.underline, f.strikeOut, f.charSet, f.outPrecision,
                  f.clipPrecision, f.quality, f.pitchAndFamily);
    return text;
}

std::optional<FontDescription> parseRegisterFont(std::string_view text) {
    std::vector<std::string_view> fields;
    while (true) {
        const std::size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    FontDescription font;
    // A name as long as the array is refused, which leaves at least one byte behind the copied
    // characters.
    if (fields.size() != 14 || fields[0].empty() || fields[0].size() >= sizeof font.faceName) return std::nullopt;
    // A face name is one line of text.
    for (const char c : fields[0])
        if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    fields[0].copy(font.faceName, fields[0].size());
    constexpr long kLow = std::numeric_limits<std::int32_t>::min();
    constexpr long kHigh = std::numeric_limits<std::int32_t>::max();
    std::int32_t* const wide[] = {&font.height, &font.width, &font.escapement, &font.orientation, &font.weight};
    // Fields 1 to 5 go to the 32-bit members; the loop after it puts fields 6 to 13 into the byte
    // members.
    for (std::size_t i = 0; i < 5; ++i) {
        const auto value = number(fields[i + 1], kLow, kHigh);
        if (!value) return std::nullopt;
        *wide[i] = static_cast<std::int32_t>(*value);
    }
    std::uint8_t* const narrow[] = {&font.italic,       &font.underline,     &font.strikeOut, &font.charSet,
                                    &font.outPrecision, &font.clipPrecision, &font.quality,   &font.pitchAndFamily};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto value = number(fields[i + 6], 0, 255);
        if (!value) return std::nullopt;
        *narrow[i] = static_cast<std::uint8_t>(*value);
    }
    return font;
}

}  // namespace qel::host
