/*
 * Adapts calls taking C strings and caller-sized buffers to PrivateProfile. Each call that reaches
 * the file builds its own profile object, so no state is kept here between calls. Results leave
 * through copyText for a single value or copyList for names, and these two enforce the buffer
 * limits.
 */
#include "platform/settings/profile_buffers.h"

#include "platform/settings/private_profile.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qel::settings {
namespace {

// A null pointer becomes an empty path, since a path cannot be built from null.
PrivateProfile profileOf(const char* file) { return PrivateProfile(file ? file : ""); }

std::uint32_t copyText(std::string_view text, char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return std::uint32_t(n);
}

// Strips spaces only, so a trailing tab stays. The view points into the caller's string, which
// must outlive it.
std::string_view defaultText(const char* fallback) {
    std::string_view text = fallback ? fallback : "";
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::uint32_t copyList(const std::vector<std::string>& names, char* buffer, std::uint32_t size) {
    if (!buffer || size == 0) return 0;
    // The code below writes two zeros and computes size - 2, which would wrap for a size of 1.
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::string list;
    for (const std::string& name : names) {
        list += name;
        list += '\0';
    }
    if (list.empty()) {
        buffer[0] = buffer[1] = '\0';
        return 0;
    }
    // Names "ab" and "cd" make 6 characters with their zeros, so size 7 takes them whole and
    // returns 6; size 6 keeps "ab", a zero and "c", and returns 4.
    if (list.size() + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return std::uint32_t(list.size());
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

}  // namespace

std::uint32_t getPrivateProfileString(const char* section, const char* key,
                                      const char* fallback, char* buffer,
                                      std::uint32_t size, const char* file) {
    const PrivateProfile profile = profileOf(file);
    if (!section) return copyList(profile.sectionNames(), buffer, size);
    if (!key) {
        const auto names = profile.keyNames(section);
        if (!names.empty()) return copyList(names, buffer, size);
        const std::uint32_t n = copyText(defaultText(fallback), buffer, size);
        // Still a well-formed (empty or one-name) list for callers that walk it.
        if (n + 1 < size) buffer[n + 1] = '\0';
        return n;
    }
    const auto value = profile.find(section, key);
    // The view borrows from `value`, which lives until the copy is done.
    return copyText(value ? std::string_view(*value) : defaultText(fallback), buffer, size);
}

std::int32_t getPrivateProfileInt(const char* section, const char* key, std::int32_t fallback,
                                  const char* file) {
    // Checked first because a string_view must not be built from null.
    if (!section || !key) return fallback;
    return profileOf(file).getInt(section, key, fallback);
}

std::uint32_t getPrivateProfileSectionNames(char* buffer, std::uint32_t size, const char* file) {
    return copyList(profileOf(file).sectionNames(), buffer, size);
}

int writePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file) {
    // All three null asks to flush a cache; there is none to flush.
    if (!section) return (!key && !value) ? 1 : 0;
    if (!file || !*file) return 0;
    PrivateProfile profile = profileOf(file);
    // Tested before the value, so a null key deletes the whole section even when a value is given.
    if (!key) return profile.deleteSection(section) ? 1 : 0;
    if (!value) return profile.deleteKey(section, key) ? 1 : 0;
    return profile.putString(section, key, value) ? 1 : 0;
}

}  // namespace qel::settings
