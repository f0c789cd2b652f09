/*
 * Turns fonts into one line of settings text and back. Writing formats the font and stores the
 * line; reading fetches the line, parses it, adjusts the height from the stored point size and
 * then checks the size limit. The order of the numbers is shared by formatFont and parseFont, so a
 * change in one needs the same change in the other. Whatever cannot be used ends in the stock
 * font, so a reader gets a font in every case.
 */
#include "core/target/font_setting.h"

#include "core/target/settings_keys.h"
#include "platform/font_units.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace qel::core {
namespace {

constexpr std::size_t kFontTextChars = 1024;
constexpr std::int32_t kLargestPoints = 72;

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Cuts a long name to the array and always ends it with a zero.
void setFace(FontDescription& font, std::string_view face) {
    const std::size_t n = std::min(face.size(), sizeof font.faceName - 1);
    std::memcpy(font.faceName, face.data(), n);
    font.faceName[n] = '\0';
}

StoredFont stock() { return {stockFixedFont(), pointsOfHeight(stockFixedFont().height)}; }

}  // namespace

FontDescription stockFixedFont() {
    FontDescription font;
    font.height = 12;
    font.width = 8;
    font.weight = 400;
    font.charSet = 255;
    font.pitchAndFamily = 0x31;  // fixed pitch, modern family
    setFace(font, "Monospace");
    return font;
}

std::int32_t pointsOfHeight(std::int32_t height) {
    // Works in tenths of a point so that adding 5 rounds: height 13 gives 97 tenths, then 102,
    // then 10 points. The 64-bit product keeps a large height read from the file from overflowing.
    return std::int32_t((std::int64_t(height) * 720 / 96 + 5) / 10);
}

std::string formatFont(const FontDescription& font, std::int32_t points) {
    std::array<char, kFontTextChars> text{};
    std::snprintf(text.data(), text.size(), "%.*s,%d,%d,%d,%d, %d,%d,%d,%d,%d,%d,%d,%d,%d,%d",
                  int(strnlen(font.faceName, sizeof font.faceName)), font.faceName,
                  int(font.height), int(font.weight), unsigned(font.italic), int(points),
                  int(font.width), int(font.escapement), int(font.orientation),
                  unsigned(font.underline), unsigned(font.strikeOut), unsigned(font.charSet),
                  unsigned(font.outPrecision), unsigned(font.clipPrecision),
                  unsigned(font.quality), unsigned(font.pitchAndFamily));
    return text.data();
}

std::optional<StoredFont> parseFont(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::array<std::int32_t, 14> numbers{};
    std::string_view rest = text.substr(comma + 1);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            // The comma must follow the previous number directly: "9, 8" is accepted, "9 ,8" is
            // not.
            if (rest.empty() || rest.front() != ',') return std::nullopt;
            rest.remove_prefix(1);
        }
        // std::from_chars does not skip blanks itself, and formatFont writes one before the width.
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front())))
            rest.remove_prefix(1);
        const auto [end, error] =
            std::from_chars(rest.data(), rest.data() + rest.size(), numbers[i]);
        // Also refuses a number too large for 32 bits. Text after the fourteenth number is not
        // looked at.
        if (error != std::errc{}) return std::nullopt;
        rest.remove_prefix(std::size_t(end - rest.data()));
    }
    StoredFont stored;
    FontDescription& font = stored.font;
    setFace(font, text.substr(0, comma));
    font.height = numbers[0];
    font.weight = numbers[1];
    font.italic = std::uint8_t(numbers[2]);
    stored.points = numbers[3];
    font.width = numbers[4];
    font.escapement = numbers[5];
    font.orientation = numbers[6];
    font.underline = std::uint8_t(numbers[7]);
    font.strikeOut = std::uint8_t(numbers[8]);
    font.charSet = std::uint8_t(numbers[9]);
    font.outPrecision = std::uint8_t(numbers[10]);
    font.clipPrecision = std::uint8_t(numbers[11]);
    font.quality = std::uint8_t(numbers[12]);
    font.pitchAndFamily = std::uint8_t(numbers[13]);
    return stored;
}

StoredFont readFont(const ProfileFile& file, std::string_view section, std::string_view key) {
    // When the key asked for is already the fallback key, a second read would only find the same
    // empty text. Names are compared without regard to case.
    const bool isResumeFont =
        sameName(section, settings::kFontSection) && sameName(key, settings::kFontKey);
    std::string text = file.readText(section, key, "", kFontTextChars - 1);
    if (text.empty() && !isResumeFont) {
        text = file.readText(settings::kFontSection, settings::kFontKey, "", kFontTextChars - 1);
    }
    if (text.empty()) return stock();

    StoredFont result;
    // A text that is there but cannot be parsed goes straight to the stock font; the fallback key
    // is tried for an empty text only.
    if (auto parsed = parseFont(text)) {
        result = *parsed;
        result.font.height = storedFontHeight(result.font.height, result.points);
    } else {
        result = stock();
    }
    // Checked after the height was adjusted, and without its sign. Height 96 is 72 points and
    // passes; height 97 rounds to 73 and gives the stock font.
    if (std::abs(pointsOfHeight(result.font.height)) > kLargestPoints) return stock();
    return result;
}

bool writeFont(const ProfileFile& file, std::string_view section, std::string_view key,
               const FontDescription& font, std::int32_t points) {
    return file.writeText(section, key, formatFont(font, points));
}

}  // namespace qel::core
