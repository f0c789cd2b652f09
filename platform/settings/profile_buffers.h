// The private-profile calls in the buffer form the exported settings
// functions hand on to their callers, with the results those callers have
// always been written against:
//
// - A value is copied trimmed and without one pair of surrounding double
//   quotes; when absent, the default (null reads as "") is copied without
//   its trailing blanks.
// - A text that does not fit is cut to size - 1 characters plus a zero and
//   size - 1 is returned; otherwise the length copied (without the zero).
//   Size 0 copies nothing and returns 0.
// - A null section lists the section names, a null key the key names of the
//   section: each name zero-terminated, the list ended by a second zero, the
//   result the characters copied without that last zero. A list that does
//   not fit ends in two zeros after its cut last name and size - 2 is
//   returned. A section without keys gives the default instead.
// - Writing with a null key deletes the section, with a null value the key;
//   deleting what is not there succeeds.
// - A null or empty file name names no file: reads give the default, writes
//   fail.
#pragma once

#include <cstdint>

namespace qel::settings {

std::uint32_t getPrivateProfileString(const char* section, const char* key,
                                      const char* fallback, char* buffer,
                                      std::uint32_t size, const char* file);
// The value as a number (see parseProfileInt); the fallback when the key is
// absent or empty.
std::int32_t getPrivateProfileInt(const char* section, const char* key, std::int32_t fallback,
                                  const char* file);
std::uint32_t getPrivateProfileSectionNames(char* buffer, std::uint32_t size, const char* file);
// Nonzero on success.
int writePrivateProfileString(const char* section, const char* key, const char* value,
                              const char* file);

}  // namespace qel::settings
