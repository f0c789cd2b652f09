// The keys the settings pages and the start-up read and write: the
// application's initialisation file, the definition file chosen at start-up,
// and a file of the caller's (the MCU file).
#pragma once

#include "platform/settings/bounded_setting.h"

#include <cstdint>
#include <string>

namespace qel::targetgui {

// The initialisation file.
int iniInt(const char* section, const char* key, int fallback);
// A number that counts, times or is added to: the fallback also when the
// stored value lies outside the range.
inline int iniBoundedInt(const char* section, const char* key, int fallback, settings::SettingRange range) {
    return static_cast<int>(settings::withinRangeOr(iniInt(section, key, fallback), fallback, range));
}
// At most maxChars characters of the value.
std::string iniText(const char* section, const char* key, const char* fallback, std::size_t maxChars = 1023);
void writeIniInt(const char* section, const char* key, int value);
void writeIniText(const char* section, const char* key, const std::string& value);
void deleteIniKey(const char* section, const char* key);
bool iniHasKey(const char* section, const char* key);

// The definition file; every key takes its default when there is none.
int defInt(const char* section, const char* key, int fallback);

// Another settings file (the MCU file).
int fileInt(const std::string& file, const char* section, const char* key, int fallback);
std::string fileText(const std::string& file, const char* section, const char* key, const char* fallback,
                     std::size_t maxChars);

}  // namespace qel::targetgui
