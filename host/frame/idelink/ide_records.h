// What the debugger sends its development environment: the kind-1 text
// request, the 276-byte record of kinds 101 and 102, and the frame each
// travels in on the partner's socket (kind, length, data; 32-bit
// little-endian numbers).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qel::host::idelink {

inline constexpr std::uint32_t kTextRequest = 1;
inline constexpr std::uint32_t kStartRecord = 101;
inline constexpr std::uint32_t kOpenRecord = 102;

inline constexpr std::size_t kTextRequestSize = 279;
inline constexpr std::size_t kRecordSize = 276;
inline constexpr std::size_t kRecordNameSize = 260;

// "-f=<file> -fl=<line>" in a 279-byte buffer, cut to 278 characters and
// zero-terminated.
std::string textRequest(std::string_view file, std::uint32_t line);

// Size, channel, line, column, then the file name: its first 260 bytes, the
// rest of the field zero (no terminator when the name fills it).
std::string record(std::int32_t channel, std::uint32_t line, std::uint32_t column, std::string_view file);

std::string frame(std::uint32_t kind, std::string_view data);

}  // namespace qel::host::idelink
