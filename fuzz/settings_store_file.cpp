/*
 * Backs the targetgui settings functions with private-profile calls on a file chosen at run time.
 * The ini functions share one process-wide path, so useSettingsFile must run before them; the file
 * functions take the path from their caller.
 */
#include "fuzz/settings_store_file.h"

#include "platform/settings/profile_buffers.h"
#include "targetgui/settings/settings_store.h"

#include <vector>

namespace qel::fuzz {
namespace {

// Built on first use, so it is ready even for a call during static initialisation.
std::string& settingsFile() {
    static std::string file;
    return file;
}

}  // namespace

void useSettingsFile(const std::string& file) { settingsFile() = file; }

}  // namespace qel::fuzz

namespace qel::targetgui {

int fileInt(const std::string& file, const char* section, const char* key, int fallback) {
    return settings::getPrivateProfileInt(section, key, fallback, file.c_str());
}

std::string fileText(const std::string& file, const char* section, const char* key, const char* fallback,
                     std::size_t maxChars) {
    // The extra char holds the terminating null, so maxChars of 10 returns up to 10 characters.
    std::vector<char> buffer(maxChars + 1, '\0');
    settings::getPrivateProfileString(section, key, fallback, buffer.data(), std::uint32_t(buffer.size()),
                                      file.c_str());
    return std::string(buffer.data());
}

int iniInt(const char* section, const char* key, int fallback) {
    return fileInt(fuzz::settingsFile(), section, key, fallback);
}

std::string iniText(const char* section, const char* key, const char* fallback, std::size_t maxChars) {
    return fileText(fuzz::settingsFile(), section, key, fallback, maxChars);
}

void writeIniInt(const char* section, const char* key, int value) {
    settings::writePrivateProfileString(section, key, std::to_string(value).c_str(), fuzz::settingsFile().c_str());
}

void writeIniText(const char* section, const char* key, const std::string& value) {
    settings::writePrivateProfileString(section, key, value.c_str(), fuzz::settingsFile().c_str());
}

// A null value removes the key, where an empty one would keep it.
void deleteIniKey(const char* section, const char* key) {
    settings::writePrivateProfileString(section, key, nullptr, fuzz::settingsFile().c_str());
}

bool iniHasKey(const char* section, const char* key) {
    char buffer[2];
    // A missing key yields the one-character fallback: length 1 and '\x01'. An empty value gives
    // length 0, and "abc" is cut to "a", so both count as present.
    return settings::getPrivateProfileString(section, key, "\x01", buffer, sizeof buffer,
                                             fuzz::settingsFile().c_str()) != 1 ||
           buffer[0] != '\x01';
}

// Reads no file: the caller's fallback is the answer for every key.
int defInt(const char*, const char*, int fallback) { return fallback; }

}  // namespace qel::targetgui
