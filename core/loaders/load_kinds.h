// What a load reads and what it does with it: the load kind the caller
// chooses and the file type that selects the reader.
#pragma once

#include <cstdint>

namespace qel::core::loaders {

enum class LoadKind : std::int32_t {
    Module = 4,          // program, symbols and debugging information
    SymbolsOnly = 5,     // no program image, nothing downloaded
    MemoryImage = 6,     // S-records or Intel HEX, chosen by extension
    HexImage = 7,        // Intel HEX
    AdditionalData = 8,  // memory data added to the program already loaded
};

// Codes outside 4-8 load as an Intel HEX image.
constexpr LoadKind loadKindOf(std::int32_t code) {
    return code >= 4 && code <= 8 ? static_cast<LoadKind>(code) : LoadKind::HexImage;
}

// The file type is kept as the caller's number: it also goes to the
// debugging-information database as its format type, unknown values included.
namespace file_types {
inline constexpr std::int32_t kIntelHex = 0;
inline constexpr std::int32_t kSRecord = 1;
inline constexpr std::int32_t kElfDwarf11 = 2;
inline constexpr std::int32_t kElfDwarf2 = 3;
inline constexpr std::int32_t kElfStab = 4;
inline constexpr std::int32_t kIeee695 = 5;
inline constexpr std::int32_t kSysrof = 6;
inline constexpr std::int32_t kSauf = 7;
inline constexpr std::int32_t kAssemblerSet = 8;
inline constexpr std::int32_t kBinary = 9;
}  // namespace file_types

// The cross type whose assembler set takes its debugging information from
// the IEEE-695 file beside the symbol file.
inline constexpr std::int32_t kCrossTypeWithIeee = 5;

}  // namespace qel::core::loaders
