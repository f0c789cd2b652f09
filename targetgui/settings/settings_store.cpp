/*
 * Wraps the host's profile functions in three families that differ in the file they work on. The
 * ini functions use the initialisation file, defInt asks the application for the definition file's
 * path on each call, and the file functions take the caller's path. Both text reads share
 * readText. Nothing is cached here, so each read goes back to the profile functions.
 */
#include "targetgui/settings/settings_store.h"

#include "host/frame/profile/profile_functions.h"
#include "host/frame/app/vqb_core_app.h"
#include "platform/settings/private_profile.h"

#include <vector>

namespace qel::targetgui {
namespace {

std::string readText(const char* section, const char* key, const char* fallback, std::size_t maxChars,
                     const char* file) {
    // One more than maxChars leaves room for the closing zero: a limit of 259 gives a buffer of
    // 260.
    std::vector<char> buffer(maxChars + 1, '\0');
    AfxGetProfileString(section, key, fallback, buffer.data(), static_cast<std::uint32_t>(buffer.size()), file);
    return std::string(buffer.data());
}

std::string profileFile() { return vqbApp().ProfilePath().string(); }

}  // namespace

int iniInt(const char* section, const char* key, int fallback) {
    return static_cast<int>(AfxGetProfileInt(section, key, fallback, nullptr));
}

std::string iniText(const char* section, const char* key, const char* fallback, std::size_t maxChars) {
    return readText(section, key, fallback, maxChars, profileFile().c_str());
}

void writeIniInt(const char* section, const char* key, int value) {
    AfxWriteProfileInt(section, key, value, nullptr);
}

void writeIniText(const char* section, const char* key, const std::string& value) {
    AfxWriteProfileString(section, key, value.c_str(), nullptr);
}

// A null value, unlike an empty text, asks for the key itself to be removed, so that later reads
// take their fallback.
void deleteIniKey(const char* section, const char* key) { AfxWriteProfileString(section, key, nullptr, nullptr); }

// Tells a stored value from a fallback, which the read functions can't do. An empty path counts as
// no key.
bool iniHasKey(const char* section, const char* key) {
    const std::string file = profileFile();
    return !file.empty() && settings::PrivateProfile(file).find(section, key).has_value();
}

int defInt(const char* section, const char* key, int fallback) {
    const std::string file = vqbApp().GetDefFilename();
    if (file.empty()) return fallback;
    return static_cast<int>(AfxGetProfileInt(section, key, fallback, file.c_str()));
}

int fileInt(const std::string& file, const char* section, const char* key, int fallback) {
    return static_cast<int>(AfxGetProfileInt(section, key, fallback, file.c_str()));
}

std::string fileText(const std::string& file, const char* section, const char* key, const char* fallback,
                     std::size_t maxChars) {
    return readText(section, key, fallback, maxChars, file.c_str());
}

}  // namespace qel::targetgui
