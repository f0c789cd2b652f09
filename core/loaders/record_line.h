// Where a record reader stands in its text, for error messages that name the
// line of a broken record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/loaders/load_error.h"

namespace qel::core::loaders {

// CLoadError 1554 with "line N: what".
[[noreturn]] void throwBrokenRecord(std::size_t line, std::string_view what);
// The same for a record whose checksum byte is not the one its bytes give.
[[noreturn]] void throwBadChecksum(std::size_t line, unsigned found, unsigned expected);

// True for the characters that separate records: blanks, tabs, line ends.
constexpr bool isRecordSeparator(std::uint8_t c) { return c < 33; }

}  // namespace qel::core::loaders
