/*
 * Moves single settings between the caller and an initialisation file as text, numbers or
 * checksummed bytes, and answers a few questions about the file system. The writers all end in
 * AfxWriteProfileString, numbers and byte blocks having been turned into text first. The readers
 * fetch the stored text through qel::settings and parse it here. A null file name is resolved to
 * the application's own file at the time of the call. Bad arguments and malformed byte blocks show
 * only in the returned value.
 */
#include "host/frame/profile/profile_functions.h"

#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"
#include "platform/settings/profile_buffers.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace {

// The file a call works on.
std::string profileFile(const char* file) {
    // An empty name is not null: it stays an empty path, for which AfxGetProfileInt gives the
    // fallback and AfxGetProfileStruct 0.
    if (file) return file;
    return vqbApp().ProfilePath().string();
}

// Takes either case, although AfxWriteProfileStruct writes capitals: "1f" gives 1 * 16 + 15 = 31.
// Empty when either character is no hexadecimal digit.
std::optional<std::uint8_t> hexByte(char high, char low) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    const int h = digit(high);
    const int l = digit(low);
    if (h < 0 || l < 0) return std::nullopt;
    return static_cast<std::uint8_t>(h * 16 + l);
}

}  // namespace

int AfxWriteProfileString(const char* section, const char* key, const char* value,
                          const char* file) {
    const std::string path = profileFile(file);
    return qel::settings::writePrivateProfileString(section, key, value, path.c_str());
}

int AfxWriteProfileInt(const char* section, const char* key, int value, const char* file) {
    return AfxWriteProfileString(section, key, std::to_string(value).c_str(), file);
}

int AfxWriteProfileStruct(const char* section, const char* key, const void* data, unsigned size,
                          const char* file) {
    // Null data is accepted with a size of 0, which stores the checksum "00" alone.
    if (!data && size > 0) return 0;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::string text;
    text.reserve(2 * (std::size_t{size} + 1));
    unsigned sum = 0;
    for (unsigned i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
        sum += bytes[i];
    }
    // Only the low eight bits of the sum are kept: the bytes 0x12 and 0xFF add up to 0x111, so the
    // stored text is "12FF11".
    text += kDigits[(sum >> 4) & 0xF];
    text += kDigits[sum & 0xF];
    return AfxWriteProfileString(section, key, text.c_str(), file);
}

std::string AfxGetProfileString(const char* section, const char* key, const char* fallback) {
    const std::string path = profileFile(nullptr);
    if (path.empty() || !section || !key) return fallback ? fallback : "";
    return qel::settings::PrivateProfile(path).getString(section, key, fallback ? fallback : "");
}

std::uint32_t AfxGetProfileString(const char* section, const char* key, const char* fallback,
                                  char* buffer, std::uint32_t size, const char* file) {
    if (file) {
        return qel::settings::getPrivateProfileString(section, key, fallback, buffer, size, file);
    }
    const std::string value = AfxGetProfileString(section, key, fallback);
    if (buffer && size > 0) {
        const std::size_t copied = std::min<std::size_t>(value.size(), size - 1);
        std::memcpy(buffer, value.data(), copied);
        buffer[copied] = '\0';
    }
    // Holds for a null buffer too, so a caller can ask for the length first. "hello" with a size
    // of 4 leaves "hel" and returns 5: a result of size or more means the text was cut.
    return static_cast<std::uint32_t>(value.size());
}

unsigned AfxGetProfileInt(const char* section, const char* key, int fallback, const char* file) {
    const std::string path = profileFile(file);
    if (path.empty() || !section || !key) return static_cast<unsigned>(fallback);
    const auto value = qel::settings::PrivateProfile(path).find(section, key);
    if (!value) return static_cast<unsigned>(fallback);
    // Decimal only, up to the first character that is no digit: "12ab" is 12.
    std::size_t at = 0;
    bool negative = false;
    // Text that starts with neither a sign nor a digit gives 0, not the fallback.
    if (at < value->size() && ((*value)[at] == '-' || (*value)[at] == '+')) {
        negative = (*value)[at] == '-';
        ++at;
    }
    unsigned number = 0;
    for (; at < value->size() && (*value)[at] >= '0' && (*value)[at] <= '9'; ++at) {
        // Unsigned, so that a number too long wraps round instead of overflowing a signed type.
        number = number * 10 + static_cast<unsigned>((*value)[at] - '0');
    }
    // "-5" comes back as 4294967291; AfxGetBoundedProfileInt casts it to signed again and sees -5.
    return negative ? 0u - number : number;
}

int AfxGetProfileStruct(const char* section, const char* key, void* data, unsigned size,
                        const char* file) {
    const std::string path = profileFile(file);
    if (path.empty() || !section || !key || (!data && size > 0)) return 0;
    const auto value = qel::settings::PrivateProfile(path).find(section, key);
    // A size of 2 needs exactly 6 characters. This also keeps each pair below complete and puts
    // the checksum at bytes[size].
    if (!value || value->size() != 2 * (std::size_t{size} + 1)) return 0;
    std::string bytes;
    unsigned sum = 0;
    for (std::size_t i = 0; i < value->size(); i += 2) {
        const auto byte = hexByte((*value)[i], (*value)[i + 1]);
        if (!byte) return 0;
        bytes += static_cast<char>(*byte);
    }
    for (unsigned i = 0; i < size; ++i) sum += static_cast<std::uint8_t>(bytes[i]);
    if ((sum & 0xFF) != static_cast<std::uint8_t>(bytes[size])) return 0;
    // Reached only after every check, so a result of 0 leaves the caller's memory untouched.
    std::memcpy(data, bytes.data(), size);
    return 1;
}

int AfxIsFileExist(const char* path) {
    if (!path || !*path) return 0;
    namespace fs = std::filesystem;
    const fs::path full(path);
    const std::string pattern = full.filename().string();
    std::error_code error;
    if (pattern.find_first_of("*?") == std::string::npos) return fs::exists(full, error) ? 1 : 0;
    // A bare pattern such as "*.ini" searches the current folder.
    const fs::path folder = full.has_parent_path() ? full.parent_path() : fs::path(".");
    // A folder that cannot be opened or read ends the loop, and the answer is 0.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Without flags, "*" matches names that begin with a dot as well.
        if (fnmatch(pattern.c_str(), it->path().filename().c_str(), 0) == 0) return 1;
    }
    return 0;
}

std::string AfxGetModuleDirectory() {
    std::error_code error;
    // On Linux this link leads to the running program, whatever the current folder or the name it
    // was started by.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}
