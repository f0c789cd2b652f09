/*
 * Passes typed reads and writes on to a PrivateProfile built from the stored path for each call.
 * Nothing is kept between calls except that path, and the test for a name comes before any profile
 * is built.
 */
#include "core/target/profile_file.h"

#include "platform/settings/private_profile.h"

namespace qel::core {

using ::qel::settings::PrivateProfile;

std::string ProfileFile::readText(std::string_view section, std::string_view key,
                                  std::string_view fallback, std::size_t maxChars) const {
    std::string value = named() ? PrivateProfile(path_).getString(section, key, fallback)
                                : std::string(fallback);
    // The size test matters because resize would pad a shorter value with null characters. The cut
    // applies to the fallback too: with maxChars 4, "abcdef" becomes "abcd".
    if (value.size() > maxChars) value.resize(maxChars);
    return value;
}

std::int32_t ProfileFile::readInt(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    return named() ? PrivateProfile(path_).getInt(section, key, fallback) : fallback;
}

bool ProfileFile::writeText(std::string_view section, std::string_view key,
                            std::string_view value) const {
    // False means either that there is no file name or that putString reported failure; callers
    // can't tell the two apart.
    return named() && PrivateProfile(path_).putString(section, key, value);
}

bool ProfileFile::writeInt(std::string_view section, std::string_view key,
                           std::int32_t value) const {
    return named() && PrivateProfile(path_).putInt(section, key, value);
}

bool ProfileFile::deleteSection(std::string_view section) const {
    return named() && PrivateProfile(path_).deleteSection(section);
}

}  // namespace qel::core
