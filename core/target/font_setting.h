// A font stored as text: the face name and fourteen numbers,
// "face,height,weight,italic,points, width,escapement,orientation,underline,
// strike-out,charset,out precision,clip precision,quality,pitch and family".
#pragma once

#include "core/target/profile_file.h"
#include "platform/portable_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qel::core {

struct StoredFont {
    FontDescription font;
    std::int32_t points = 0;
};

// The fixed-pitch font every reader falls back to.
FontDescription stockFixedFont();

// The point size of a font height at 96 dots per inch, rounded; signed.
std::int32_t pointsOfHeight(std::int32_t height);

std::string formatFont(const FontDescription& font, std::int32_t points);
// Nullopt unless the face name and all fourteen numbers are there.
std::optional<StoredFont> parseFont(std::string_view text);

// Reads the font of a key; a missing one falls back to the Resume/Font key,
// then to the stock font. A font of 73 points or more is refused. A record
// of an earlier version, its point size in the height, gets the height of
// its point size.
StoredFont readFont(const ProfileFile& file, std::string_view section, std::string_view key);
bool writeFont(const ProfileFile& file, std::string_view section, std::string_view key,
               const FontDescription& font, std::int32_t points);

}  // namespace qel::core
