// The host's settings and file helpers, exported for the libraries: one key of
// the application's initialisation file (or of a file the caller names), the
// program folder, and file tests.
#pragma once

#include "platform/portable_types.h"
#include "platform/settings/bounded_setting.h"

#include <cstdint>
#include <string>

// A null file means the application's initialisation file. A null key
// removes the section, a null value the key. Nonzero on success.
QEL_EXPORT int AfxWriteProfileString(const char* section, const char* key, const char* value,
                                     const char* file);
QEL_EXPORT int AfxWriteProfileInt(const char* section, const char* key, int value,
                                  const char* file);
// Stored as two hexadecimal digits a byte and a checksum byte (the bytes'
// sum modulo 256).
QEL_EXPORT int AfxWriteProfileStruct(const char* section, const char* key, const void* data,
                                     unsigned size, const char* file);
// The value from the application's file, the fallback when the key is absent.
QEL_EXPORT std::string AfxGetProfileString(const char* section, const char* key,
                                           const char* fallback);
// Copies at most size - 1 characters and a zero. With a file: the characters
// copied; without: the length of the whole value.
QEL_EXPORT std::uint32_t AfxGetProfileString(const char* section, const char* key,
                                             const char* fallback, char* buffer,
                                             std::uint32_t size, const char* file);
// The leading decimal number of the value; the fallback when the key is absent.
QEL_EXPORT unsigned AfxGetProfileInt(const char* section, const char* key, int fallback,
                                     const char* file);
// A number of the application's file that sizes memory, a loop, a font or a
// window: the fallback also when the stored value (signed) lies outside range.
inline std::int32_t AfxGetBoundedProfileInt(const char* section, const char* key, std::int32_t fallback,
                                            qel::settings::SettingRange range) {
    const auto stored = static_cast<std::int32_t>(AfxGetProfileInt(section, key, fallback, nullptr));
    return static_cast<std::int32_t>(qel::settings::withinRangeOr(stored, fallback, range));
}
// Nonzero when the key holds exactly `size` bytes with a correct checksum.
QEL_EXPORT int AfxGetProfileStruct(const char* section, const char* key, void* data,
                                   unsigned size, const char* file);

// 1 when a file or folder matches the path ("*" and "?" allowed in its last
// part).
QEL_EXPORT int AfxIsFileExist(const char* path);
// The folder of the program file, empty when its path cannot be had.
QEL_EXPORT std::string AfxGetModuleDirectory();
